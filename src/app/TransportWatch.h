#pragma once

#include <array>
#include <cstdint>

// The song's clock as the screens show it (the position, the state, the
// tempo, the loop, the metronome, the erase keys, the song's changes), looked
// at once a frame: the sequencer moves it on the audio thread, and a change
// asks for a frame. The clock that runs freely while the song stands is left
// out: only note repeat's lamp follows it, and asks for its own frames.
class cTransportWatch
{
public:
    void Look();

private:
    using tPicture = std::array<uint32_t, 16>;
    static tPicture TakePicture();

    tPicture mShown = {};
};
