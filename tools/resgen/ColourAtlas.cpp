/*
 * Builds the set of sprites that make up the colour atlas. For one profile, a temporary manifest
 * runs its Add methods in turn, and these hand the layout groups of indexed rectangles, each group
 * with a painter. All but the solid fill reach the layout through Group, often by way of Single or
 * Skin, and Group notes their indices in mUsed. Painters copy what they need, because the locals
 * and the manifest may be gone when they run. Filling the unused indices reads mUsed, so that step
 * has to come last.
 */
#include "ColourAtlas.h"

#include "HouseStyle.h"
#include "MainScreenArt.h"
#include "MixdownArt.h"
#include "PasteboardArt.h"
#include "MixingDeskArt.h"
#include "SamplerEffectsArt.h"
#include "PianoRollArt.h"
#include "PadEditorArt.h"
#include "ProjectPageArt.h"
#include "RollArt.h"
#include "SampleEditorArt.h"
#include "SamplerPanelArt.h"
#include "SamplerArt.h"
#include "app/MainScreenSprites.h"
#include "ui/NavButtonSprites.h"
#include "audio/InstrumentIcons.h"
#include "editors/SongRollSprites.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "project/ui/PasteboardSprites.h"
#include "project/ui/ProjectPageSprites.h"
#include "sampler/MixdownSprites.h"
#include "mixer/ui/MixingDeskSprites.h"
#include "sampler/SamplerEffectsSprites.h"
#include "editors/PianoRollSprites.h"
#include "sampler/SampleEditorSprites.h"
#include "sampler/SamplerPanelSprites.h"
#include "sampler/SamplerSprites.h"

#include <cmath>
#include <set>

using namespace HouseStyle;

namespace
{
// Index of the white texel, and also the end of the range that AddPlaceholders fills: that loop
// covers 0 to 464 and stops before this one. An index above it gets a sprite only if an Add method
// names it.
constexpr int kSolidFill = 465;

using cArt = std::function<void(cCanvas&, const cPlace&)>;
// Paints a skin's face into its size rectangle; the shadow goes into the margin.
using cFaceArt = std::function<void(cCanvas&, const cRectF& body)>;

// One rectangle of a group, as the Add methods write it down. Rectangles of a group may nest or
// coincide, since several indices can look at the same painted area: a button's drawn sprite
// encloses its size sprite, and a marker lies inside the sprite it belongs to.
struct cEntryDef
{
    // The number under which the program asks for the sprite. It should appear in one Add method
    // only: mUsed is a set and keeps a repeated number once, so a clash would not be noticed here.
    int index;
    // Position inside the group, counted from the group's top left corner and not from the atlas
    // origin. It is in layout units; the painter turns it into canvas coordinates with Map.
    cRectI rect;
    // The two texts say what the sprite is and how it is meant to be stretched or tinted. They are
    // held as bare pointers, which works because the Add methods pass string literals, and those
    // live as long as the program.
    const char* role;
    const char* drawing;
};

// The synthesizer's face plate: its captions are printed in dark red
// (115, 0, 0), which reads only on a light ground (over 4.5:1 on each of
// these); its knobs, lamps and displays stay dark on it.
const cColour kSynthFace = cColour::FromARGB(0xffc8c8c8);
// The greys step down as parts nest: 0xc8 for the plate, 0xbe for a strip on it and 0xb4 for a box
// on the strip, while the highlight goes up to 0xd4. The darkest, 0xb4, still gives the dark red
// captions about 5.9:1; a neutral grey below about 0x9e would fall under 4.5:1.
const cColour kSynthStripFace = cColour::FromARGB(0xffbebebe);
const cColour kSynthBoxFace = cColour::FromARGB(0xffb4b4b4);
const cColour kSynthHighlightFace = cColour::FromARGB(0xffd4d4d4);
const cColour kSynthRim = cColour::FromARGB(0xff7a7a7a);
// Wells sunk into the face plate, under the cyan texts of lists.
const cColour kSynthWell = cColour::FromARGB(0xff141414);

// Shadow margin of drawn button sprites around their size sprites.
constexpr int kShadowLeft = 2, kShadowTop = 1, kShadowRight = 2, kShadowBottom = 3;

// Holds what the Add methods share: the profile that picks sizes, the layout that receives the
// groups, and the record of indices handed out so far. It is meant for a single Build, because a
// second run would add the same groups again while mUsed still held the first run's indices.
class cColourManifest
{
public:
    // Keeps a reference to the layout and does not own it, so the layout has to outlive the
    // manifest. Nothing is added until Build is called.
    cColourManifest(eProfile profile, cAtlasLayout& layout) : mProfile(profile), mLayout(layout) {}

    // Runs the Add methods once. Three more are reached from inside others: AddOscillatorBadges
    // from AddSynthSkin, AddSlider from AddScrollBarsSpinAndLabel, and AddNavButton from
    // AddStatusBarAndMenus. Calling one of those here as well would add its sprites twice.
    void Build()
    {
        AddSolidFill();
        AddButtonSkins();
        AddToggleAndCloseIcon();
        AddEffectPanelControls();
        AddSynthSkin();
        AddRowButtonsAndIcons();
        AddFramesAndDialogues();
        AddScrollBarsSpinAndLabel();
        AddLoopDirection();
        AddLeds();
        AddStripsAndBackgrounds();
        AddToolkitParts();
        AddRollToolbar();
        AddRollIcons();
        AddSongRoll();
        AddStatusBarAndMenus();
        AddPackageIcons();
        AddSampleEditor();
        AddSamplerTransport();
        AddMixdown();
        AddSamplerPanels();
        AddPasteboard();
        AddMixingDesk();
        AddSamplerEffects();
        AddProjectPage();
        AddPianoRoll();
        AddPadEditor();
        // Has to stay the last call. It gives a placeholder to the indices below kSolidFill that
        // are missing from mUsed, so a method that ran after it would add real sprites for numbers
        // already taken by the placeholder.
        AddPlaceholders();
    }

private:
    // A size for the phone and desktop profiles, and the one for the tablet.
    int P(int phone, int tablet) const { return mProfile == eProfile::Tablet ? tablet : phone; }
    // An icon over its label, the pair centred on a standard button (32 px
    // high, 44 on a tablet): this size leaves the face's rim clear above it.
    int IconOverLabel() const { return P(15, 22); }

    // The common way into the layout: builds a group from a size, its rectangles and one painter,
    // and records the indices. The painter is stored and may run after the calling Add method has
    // returned, so it must capture locals by value; a captured reference to a local would dangle.
    void Group(int width, int height, std::vector<cEntryDef> entries, cArt paint)
    {
        cArtGroup group;
        group.width = width;
        group.height = height;
        group.paint = std::move(paint);
        for (const cEntryDef& def : entries)
        {
            // The layout's entry takes index, role, drawing and rectangle, while cEntryDef is
            // written index, rectangle, role, drawing. The fields are therefore passed one by one
            // in the changed order.
            group.entries.push_back({def.index, def.role, def.drawing, def.rect});
            // Without this line AddPlaceholders would take the index for unused and add a second,
            // neutral sprite under the same number.
            mUsed.insert(def.index);
        }
        // The group is given away here, so nothing may read it afterwards; the indices have to be
        // recorded before or apart from it.
        mLayout.Add(std::move(group));
    }

    // One entry that is its whole group.
    void Single(int index, int width, int height, const char* role, const char* drawing,
                std::function<void(cCanvas&, const cRectF&)> art)
    {
        // The rectangle starts at the group's origin and covers it fully, so there is no margin:
        // art that reaches beyond its rectangle, such as a shadow, needs Skin or a Group with its
        // own margin.
        const cRectI rect{0, 0, width, height};
        // The art receives the mapped rectangle but not the place. Fixed numbers inside a Single's
        // art, such as a corner radius of 4, are therefore canvas pixels, whereas proportions
        // taken from the rectangle follow its size.
        Group(width, height, {{index, rect, role, drawing}},
              [rect, art](cCanvas& canvas, const cPlace& place) { art(canvas, Map(place, rect)); });
    }

    // A drawn sprite that is its size sprite plus a shadow margin.
    void Skin(int drawn, int size, int width, int height, const char* drawnRole, const char* sizeRole,
              const char* drawing, cFaceArt face, bool shadow = true,
              const char* sizeDrawing = "size sprite: layout only")
    {
        // The body is moved right and down by the left and top margins so that the whole sprite
        // begins at 0, 0. A 96 by 32 button gives the body (2, 1)-(98, 33) and a whole of 100 by
        // 36, with the deepest margin, 3, at the bottom where the shadow falls.
        const cRectI body{kShadowLeft, kShadowTop, kShadowLeft + width, kShadowTop + height};
        const cRectI whole = body.Grown(kShadowLeft, kShadowTop, kShadowRight, kShadowBottom);
        // Two indices look at one painted image: the drawn sprite takes the margin in, and the
        // size sprite covers the face alone. Layout code can thus measure 96 by 32 while 100 by 36
        // is drawn.
        Group(whole.Width(), whole.Height(), {{drawn, whole, drawnRole, drawing}, {size, body, sizeRole, sizeDrawing}},
              [body, face, shadow](cCanvas& canvas, const cPlace& place) {
                  // The face is painted into the body, not the whole, so a face painter needs to
                  // know nothing about margins and can serve sprites with and without a shadow.
                  const cRectF b = Map(place, body);
                  // The shadow goes down first so that the face covers the part of it under the
                  // body. Without a shadow the margin stays in the sprite but empty, which keeps
                  // its geometry equal to that of its neighbours.
                  if (shadow)
                      DrawShadow(canvas, b, place.S(4));
                  face(canvas, b);
              });
    }

    // Returns a painter for the standard button face. It is static, as EffectButtonFace is, so the
    // painter holds only the two values and no pointer to the manifest, which is gone once
    // BuildColourAtlas returns.
    static cFaceArt ButtonFace(bool lit, float radius = 4.0f)
    {
        return [lit, radius](cCanvas& canvas, const cRectF& body) { DrawButtonFace(canvas, body, radius, lit); };
    }

    // The effect panels' switches carry dark labels (0xff202020): their faces
    // are light, grey when off and a pale blue when on.
    static cFaceArt EffectButtonFace(bool lit)
    {
        return [lit](cCanvas& canvas, const cRectF& b) {
            // The rim is not stroked: the full shape is filled in the rim colour and a second one,
            // one pixel smaller on each side with radius 3 instead of 4, is laid over it. The
            // smaller radius keeps the rim evenly wide round the corners.
            const float radius = 4.0f;
            canvas.FillRoundRect(b.x0, b.y0, b.x1, b.y1, radius, cColour::FromARGB(lit ? 0xff1c6e90 : 0xff5a5a5a));
            canvas.FillRoundRect(
                b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, radius - 1,
                lit ? cPaint::Vertical(cColour::FromARGB(0xff9fe0fa), cColour::FromARGB(0xff5cc4ec), b.y0 + 1, b.y1 - 1)
                    : cPaint::Vertical(cColour::FromARGB(0xffd8d8d8), cColour::FromARGB(0xffb4b4b4), b.y0 + 1,
                                       b.y1 - 1));
            // A half-transparent white row along the top of the inner fill gives the bevel. It
            // starts and ends one radius from the sides, so it stays on the straight part of the
            // edge and does not cross the rounded corners.
            canvas.FillRect(b.x0 + radius, b.y0 + 1, b.x1 - radius, b.y0 + 2, kWhite.WithAlpha(0.5f));
        };
    }

    // Builds its group by hand because it needs pinnedAtOrigin, which Group has no argument for.
    // The program tints this one texel to draw plain filled areas, so it has to be pure white and
    // lie at a known place.
    void AddSolidFill()
    {
        cArtGroup group;
        group.width = group.height = 1;
        group.pinnedAtOrigin = true;
        // This is the layout's own entry type, filled directly, so the order is index, role,
        // drawing, rectangle and not that of cEntryDef.
        group.entries.push_back(
            {kSolidFill, "Solid fill: the white texel at the atlas origin", "tinted with any colour", {0, 0, 1, 1}});
        // The single unit covers scale by scale canvas pixels, so at a scale of 2 four pixels are
        // written. SetPixel replaces a pixel outright, where a filled shape would be blended by
        // its coverage and could leave an edge that is not full white.
        group.paint = [](cCanvas& canvas, const cPlace& place) {
            for (int y = 0; y < place.scale; ++y)
                for (int x = 0; x < place.scale; ++x)
                    canvas.SetPixel(place.x + x, place.y + y, kWhite);
        };
        // Group is bypassed, so the index is recorded here to keep mUsed complete. It has to be
        // done by hand in any method that adds to the layout directly.
        mUsed.insert(kSolidFill);
        mLayout.Add(std::move(group));
    }

    // Adds the standard buttons as pairs of a drawn and a size sprite, unlit and lit. The two
    // states of a button share one size, so a button does not move or change its extent when it
    // lights up.
    void AddButtonSkins()
    {
        const char* patch = "natural size or three-patch across without inner sprite";
        // The wide button gives size sprites of 96 by 32, or 132 by 44 on a tablet; with the
        // shadow margin the drawn ones are 100 by 36 and 136 by 48.
        const int wideW = P(96, 132), wideH = P(32, 44);
        Skin(17, 18, wideW, wideH, "Standard wide button, unlit, drawn", "Standard wide button, unlit, size sprite",
             patch, ButtonFace(false));
        Skin(25, 26, wideW, wideH, "Standard wide button, lit, drawn", "Standard wide button, lit, size sprite", patch,
             ButtonFace(true));
        const int smallW = P(64, 88), smallH = P(32, 44);
        Skin(11, 12, smallW, smallH, "Small button, unlit, drawn",
             "Small button, unlit, size sprite; standard button height", patch, ButtonFace(false));
        Skin(19, 20, smallW, smallH, "Small button, lit, drawn", "Small button, lit, size sprite", patch,
             ButtonFace(true));
        // These are as wide as the small buttons but taller, 44 against 32 (60 against 44 on a
        // tablet). Their size sprites also serve as backgrounds without an inner sprite, so they
        // are described to the layout as more than layout only.
        const int tallW = P(64, 88), tallH = P(44, 60);
        const char* tallPatch = "three-patch across; nine-patch without inner sprite as tab, combo and chooser frame";
        Skin(13, 14, tallW, tallH, "Small tall button, unlit, drawn",
             "Small tall button, unlit, size sprite; tab, combo and chooser background", tallPatch, ButtonFace(false),
             true, "size sprite; nine-patch or three-patch without inner sprite as background");
        Skin(21, 22, tallW, tallH, "Small tall button, lit, drawn",
             "Small tall button, lit, size sprite; lit tab, combo highlight, chooser open frame", tallPatch,
             ButtonFace(true), true, "size sprite; nine-patch or three-patch without inner sprite as background");
        // The square's side equals the standard button height in both cases, 32 and 44, so square
        // and wide buttons line up in a row.
        const int square = P(32, 44);
        Skin(15, 16, square, square, "Small square button, unlit, drawn",
             "Small square button, unlit, size sprite; tab button size and normal tab background", "natural size",
             ButtonFace(false), true, "size sprite; nine-patch without inner sprite as tab background");
        Skin(23, 24, square, square, "Small square button, lit, drawn", "Small square button, lit, size sprite",
             "natural size", ButtonFace(true));
        // This lit tab background is a Single, without the shadow margin, and has the same size as
        // the size sprites 16 and 24. It is stretched as a nine-patch, where a shadow margin would
        // become part of the stretched border.
        Single(27, square, square, "Tab button lit background, normal look", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) { DrawButtonFace(canvas, r, 4.0f, true); });
    }

    // Adds the switch in its two states and the close icon. The off state has a shadow margin with
    // a separate size sprite, while the on state is one sprite for both uses; its extent equals
    // size sprite 48, so the body keeps its size when switched.
    void AddToggleAndCloseIcon()
    {
        const int w = P(52, 72), h = P(28, 38);
        auto toggle = [](bool on) {
            return [on](cCanvas& canvas, const cRectF& r) {
                // The radius is half the height, which makes the ends full half circles. For a
                // height of 28 it is 14.
                const float radius = r.Height() * 0.5f;
                canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, radius, cColour::FromARGB(0xff101010));
                canvas.FillRoundRect(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, radius - 1,
                                     on ? cPaint::Vertical(kLit, kValue, r.y0, r.y1)
                                        : cPaint::Vertical(cColour::FromARGB(0xff1a1a1a), kEdge, r.y0, r.y1));
                // The knob's centre lies one radius from the end, so it is concentric with the
                // half circle there. On a 52 by 28 toggle it sits 14 from the left when off and 38
                // when on, and its radius of 11 leaves a gap of 3 all round.
                const float knobX = on ? r.x1 - radius : r.x0 + radius;
                canvas.FillCircle(
                    knobX, r.CentreY(), radius - 3,
                    cPaint::Vertical(cColour::FromARGB(0xfff0f0f0), cColour::FromARGB(0xffa0a0a0), r.y0, r.y1));
            };
        };
        Skin(47, 48, w, h, "Toggle, off, drawn", "Toggle, off, size sprite", "natural size, left-aligned",
             toggle(false));
        Single(49, w, h, "Toggle, on (size and drawn sprite)", "natural size, left-aligned", toggle(true));
        const int icon = P(20, 26);
        Single(53, icon, icon, "Dialogue close button icon", "natural size, centred; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawIcon(canvas, r, eIcon::Close, kWhite); });
    }

    // Adds the effect panels' switches, knob and small parts. The unlit switch goes through Skin;
    // the lit one repeats Skin's geometry by hand because it carries a third rectangle, which Skin
    // cannot take.
    void AddEffectPanelControls()
    {
        const int w = P(80, 110), h = P(40, 55);
        Skin(57, 59, w, h, "Effect-panel button, unlit, drawn", "Effect-panel button, unlit, size sprite",
             "three-patch across", EffectButtonFace(false));
        // The lit button carries a marker for its icon and label anchor.
        const cRectI body{kShadowLeft, kShadowTop, kShadowLeft + w, kShadowTop + h};
        // Uses the same body and margins as Skin does for the unlit button with this w and h. If
        // the two differed, the face would jump when the button is lit.
        const cRectI whole = body.Grown(kShadowLeft, kShadowTop, kShadowRight, kShadowBottom);
        // The anchor is a square, centred vertically in the body. On the phone the side is 40 - 12
        // = 28, so it spans (8, 7)-(36, 35): 6 in from the body's left edge and 6 clear above and
        // below. On a tablet the side is 55 - 16 = 39.
        const int iconSide = h - P(12, 16);
        const cRectI anchor{body.x0 + P(6, 8), body.y0 + (h - iconSide) / 2, body.x0 + P(6, 8) + iconSide,
                            body.y0 + (h - iconSide) / 2 + iconSide};
        Group(whole.Width(), whole.Height(),
              {{60, whole, "Effect-panel button, lit, drawn; constructor's size sprite", "three-patch across"},
               {61, anchor, "Marker inside 60: icon and label anchor", "marker: never drawn"},
               {62, body, "Effect-panel button, lit, size sprite; fixes the widget size", "size sprite: layout only"}},
              [body](cCanvas& canvas, const cPlace& place) {
                  // The painter draws shadow and face only. The anchor has no art of its own and
                  // is just a rectangle over the face, which is why it is not captured.
                  const cRectF b = Map(place, body);
                  DrawShadow(canvas, b, place.S(4));
                  EffectButtonFace(true)(canvas, b);
              });

        const int knob = P(48, 64), glow = P(4, 5);
        // The knob is surrounded by an equal margin on four sides: 48 with a glow margin of 4
        // gives the body (4, 4)-(52, 52) in a 56 square sprite. An equal margin keeps the knob's
        // centre at the sprite's centre.
        const cRectI knobBody{glow, glow, glow + knob, glow + knob};
        Group(knob + 2 * glow, knob + 2 * glow,
              {{63, {0, 0, knob + 2 * glow, knob + 2 * glow}, "Effect-panel knob body, drawn", "natural size"},
               {64, knobBody, "Effect-panel knob body, size sprite", "size sprite: layout only"}},
              [knobBody, glow](cCanvas& canvas, const cPlace& place) {
                  const cRectF b = Map(place, knobBody);
                  // A dark disc, slightly larger than the knob and 1.5 lower, serves as the shadow
                  // and must be painted before the body. For the 48 knob its lowest point is 28 +
                  // 1.5 + 25.5 = 55, still inside the 56 high sprite; a larger shift needs a
                  // larger margin.
                  canvas.FillCircle(b.CentreX(), b.CentreY() + place.S(1.5f), b.Width() * 0.5f + place.S(1.5f),
                                    kBlack.WithAlpha(0.35f));
                  DrawKnobBody(canvas, b, place.S(float(glow)));
              });
        Single(65, P(4, 5), P(10, 14), "Effect-panel knob pointer", "rotated about the knob centre; white art",
               [](cCanvas& canvas, const cRectF& r) {
                   // Half the width as radius gives the pointer round ends. It is white so that
                   // the colour can be chosen when it is drawn.
                   canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, r.Width() * 0.5f, kWhite);
               });
        Single(66, P(4, 6), P(4, 6), "Effect-panel knob tick", "natural size; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.5f, kWhite);
               });
        Single(68, P(12, 16), P(4, 6), "Link-line bar joining two controls", "stretched along x; white art",
               [](cCanvas& canvas, const cRectF& r) { canvas.FillRect(r.x0, r.y0, r.x1, r.y1, kWhite); });
    }

    // Adds the synthesizer's controls and backgrounds. Plain sprites go through Single, buttons
    // with the usual shadow through Skin, and controls with their own margins or markers through
    // Group. The small painter lambdas take the state as arguments and return the art, so a pair
    // of looks stays alike except for that state.
    void AddSynthSkin()
    {
        const int marker = P(16, 22);
        Single(87, marker, marker, "XY-pad axis marker", "natural size; white art",
               [](cCanvas& canvas, const cRectF& r) {
                   // Two bars of 2 pixels along the left and the bottom edge form an angle with
                   // its corner at the bottom left.
                   canvas.FillRect(r.x0, r.y0, r.x0 + 2, r.y1, kWhite);
                   canvas.FillRect(r.x0, r.y1 - 2, r.x1, r.y1, kWhite);
               });

        const int spin = P(24, 32);
        auto spinFace = [](bool up, bool pressed) {
            return [up, pressed](cCanvas& canvas, const cRectF& b) {
                // Pressed uses the lit face and a dark arrow, unpressed the plain face and a light
                // arrow, so the arrow keeps its contrast on both. The arrow's box is centred: on a
                // 24 wide face a is 5.28, which gives about 10.6 by 6.3.
                DrawButtonFace(canvas, b, 3.0f, pressed);
                const float a = b.Width() * 0.22f;
                DrawArrow(canvas, {b.CentreX() - a, b.CentreY() - a * 0.6f, b.CentreX() + a, b.CentreY() + a * 0.6f},
                          up ? eDirection::Up : eDirection::Down, pressed ? kDark : kLabel);
            };
        };
        Skin(88, 89, spin, spin, "Synth spin down arrow, pressed, drawn", "Synth spin down arrow, pressed, layout",
             "natural size", spinFace(false, true));
        Skin(90, 91, spin, spin, "Synth spin down arrow, drawn", "Synth spin down arrow, layout", "natural size",
             spinFace(false, false));
        Skin(92, 93, spin, spin, "Synth spin up arrow, pressed, drawn", "Synth spin up arrow, pressed, layout",
             "natural size", spinFace(true, true));
        Skin(94, 95, spin, spin, "Synth spin up arrow, drawn", "Synth spin up arrow, layout", "natural size",
             spinFace(true, false));

        // Off and lit have the same size, half as high as wide, with a tighter radius of 3 in
        // place of ButtonFace's default of 4.
        const int pushW = P(48, 64), pushH = P(24, 32);
        Skin(96, 97, pushW, pushH, "Synth push button, off, drawn", "Synth push button, off, layout",
             "natural size or three-patch across", ButtonFace(false, 3.0f));
        Skin(98, 99, pushW, pushH, "Synth push button, lit, drawn", "Synth push button, lit, layout",
             "natural size or three-patch across", ButtonFace(true, 3.0f));

        // Lamp buttons are 24 pixels with a 27-pixel drawn sprite in every profile.
        auto lamp = [](bool lit, const cColour& colour) {
            return [lit, colour](cCanvas& canvas, const cRectF& b) {
                // The face under the lamp is drawn unlit even when the lamp is on, so the two
                // states differ in the lamp alone.
                DrawButtonFace(canvas, b, 3.0f, false);
                // The lamp's square is centred with half a side of 1.4 r. For the 24 pixel body r
                // is 5.28, so the square is about 14.8 wide.
                const float r = b.Width() * 0.22f;
                DrawLed(
                    canvas,
                    {b.CentreX() - r * 1.4f, b.CentreY() - r * 1.4f, b.CentreX() + r * 1.4f, b.CentreY() + r * 1.4f},
                    lit, colour);
            };
        };
        const cColour lampB = cColour::FromARGB(0xffe04020);
        // Does for the lamps what Skin does for other buttons, but with a margin of 1 at the left
        // and top and 2 at the right and bottom. Skin's margins would give 28 by 28 instead of the
        // 27 by 27 these need.
        auto lampSkin = [this](int drawn, int size, const char* drawnRole, const char* sizeRole, cFaceArt face) {
            const cRectI body{1, 1, 25, 25};
            Group(27, 27,
                  {{drawn, {0, 0, 27, 27}, drawnRole, "natural size"},
                   {size, body, sizeRole, "size sprite: layout only"}},
                  [body, face](cCanvas& canvas, const cPlace& place) {
                      const cRectF b = Map(place, body);
                      DrawShadow(canvas, b, place.S(3));
                      face(canvas, b);
                  });
        };
        // The drawn and size numbers do not run in step: look B is 100 with 103, look A is 101
        // with 102, and off is 104 with 105. Swapping the size numbers would pair a look with the
        // other one's layout sprite.
        lampSkin(100, 103, "Synth lamp button, lit look B, drawn", "Synth lamp button, lit look B, layout",
                 lamp(true, lampB));
        lampSkin(101, 102, "Synth lamp button, lit look A, drawn", "Synth lamp button, lit look A, layout",
                 lamp(true, kValue));
        lampSkin(104, 105, "Synth lamp button, off, drawn", "Synth lamp button, off, layout", lamp(false, kValue));

        const int strip = P(6, 8), stripH = P(24, 32);
        auto cheekStrip = [](bool left, bool upper) {
            return [left, upper](cCanvas& canvas, const cRectF& r) {
                canvas.FillRect(r.x0, r.y0, r.x1, r.y1, upper ? cColour::FromARGB(0xff3c3c3c) : kDark);
                // The 2 pixel edge line sits at the rectangle's left for the left cheek and at its
                // right for the right cheek. It is light on the upper strip and grey on the lower.
                const float edge = left ? r.x0 : r.x1 - 2;
                canvas.FillRect(edge, r.y0, edge + 2, r.y1, upper ? kLit : cColour::FromARGB(0xff5a5a5a));
            };
        };
        Single(107, strip, stripH, "Left cheek, lower edge strip", "vertical three-patch", cheekStrip(true, false));
        Single(108, strip, stripH, "Left cheek, upper edge strip", "vertical three-patch", cheekStrip(true, true));
        // The painter is empty because this sprite is a measure: what counts is its width, 40 or
        // 54. It still needs a group of its own to have a rectangle in the atlas.
        Single(109, P(40, 54), 4, "Cheek width reference", "marker: never drawn", [](cCanvas&, const cRectF&) {});
        Single(111, strip, stripH, "Right cheek, lower edge strip", "vertical three-patch", cheekStrip(false, false));
        Single(112, strip, stripH, "Right cheek, upper edge strip", "vertical three-patch", cheekStrip(false, true));

        {
            // The graph widget grows up to this size and no further.
            const int w = P(160, 220), h = P(96, 130), inner = P(8, 10), graph = P(4, 5);
            // With 160 by 96 the graph area is (4, 4)-(156, 92) and the stretch area (8, 8)-(152,
            // 88). The graph's rounded edge therefore lies in the border that the nine-patch keeps
            // unstretched, and its corners keep their shape at smaller sizes.
            const cRectI frame{0, 0, w, h};
            Group(
                w, h,
                {{114, frame, "Envelope graph frame", "nine-patch with inner sprite 116"},
                 {115, frame.Inset(graph, graph, graph, graph), "Marker: graph area inside 114", "marker: never drawn"},
                 {116, frame.Inset(inner, inner, inner, inner), "Inner sprite of 114", "stretch area of 114"}},
                [frame, graph](cCanvas& canvas, const cPlace& place) {
                    const cRectF r = Map(place, frame);
                    DrawPanel(canvas, r, place.S(4), kPanel, kEdge);
                    // The graph's ground is painted into the same rectangle that marker 115
                    // reports, so the curve drawn over it and the dark field agree. Both have to
                    // change together.
                    const cRectF g = Map(place, frame.Inset(graph, graph, graph, graph));
                    canvas.FillRoundRect(g.x0, g.y0, g.x1, g.y1, place.S(2), cColour::FromARGB(0xff121212));
                });
        }

        const int cheekToggle = P(20, 26);
        auto cheekButton = [](bool on, bool scroll) {
            return [on, scroll](cCanvas& canvas, const cRectF& r) {
                DrawButtonFace(canvas, r, 3.0f, on);
                const cColour mark = on ? kDark : kLabel;
                // A quarter of the width is the unit of the marks: for a 20 pixel button s is 5,
                // which gives bars 10 high, or two arrows that each span from 1.5 to 7.5 pixels
                // off the centre.
                const float cx = r.CentreX(), cy = r.CentreY(), s = r.Width() * 0.25f;
                // The two cheek toggles share this painter: scroll draws a pair of arrows pointing
                // apart, scale draws three upright bars. On a lit face the mark turns dark to stay
                // readable.
                if (scroll)
                {
                    DrawArrow(canvas, {cx - s - s * 0.5f, cy - s * 0.6f, cx - s * 0.3f, cy + s * 0.6f},
                              eDirection::Left, mark);
                    DrawArrow(canvas, {cx + s * 0.3f, cy - s * 0.6f, cx + s + s * 0.5f, cy + s * 0.6f},
                              eDirection::Right, mark);
                }
                else
                    for (int i = -1; i <= 1; ++i)
                        canvas.FillRect(cx + i * s * 0.8f - 1, cy - s, cx + i * s * 0.8f + 1, cy + s, mark);
            };
        };
        Single(117, cheekToggle, cheekToggle, "Right cheek toggle, off (keyboard scale)", "natural size, centred",
               cheekButton(false, false));
        Single(118, cheekToggle, cheekToggle, "Right cheek toggle, on", "natural size, centred",
               cheekButton(true, false));
        Single(119, cheekToggle, cheekToggle, "Left cheek toggle, off (keyboard scroll)", "natural size, centred",
               cheekButton(false, true));
        Single(120, cheekToggle, cheekToggle, "Left cheek toggle, on", "natural size, centred",
               cheekButton(true, true));
        const int centreImage = P(24, 32);
        // Kept in a variable because two sprites use it, 121 for the left cheek and 135 for the
        // right, so a change alters both.
        auto cheekCentre = [](cCanvas& canvas, const cRectF& r) {
            canvas.StrokeCircle(r.CentreX(), r.CentreY(), r.Width() * 0.5f, 2.0f, kEdge);
            canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.18f, kLit);
        };
        Single(121, centreImage, centreImage, "Left cheek centre image", "natural size, centred", cheekCentre);

        const int synthKnob = P(40, 54), rim = 3;
        // The margin is 3 on four sides, so the 40 wide knob has the body (3, 3)-(43, 43) in a
        // sprite of 46. The shadow disc, one wider and 1.5 lower, ends at 23 + 1.5 + 21 = 45.5 and
        // just fits.
        const cRectI knobBody{rim, rim, rim + synthKnob, rim + synthKnob};
        Group(synthKnob + 2 * rim, synthKnob + 2 * rim,
              {{122, {0, 0, synthKnob + 2 * rim, synthKnob + 2 * rim}, "Synth knob body, drawn", "natural size"},
               {125, knobBody, "Synth knob body, layout", "size sprite: layout only"}},
              [knobBody](cCanvas& canvas, const cPlace& place) {
                  const cRectF b = Map(place, knobBody);
                  canvas.FillCircle(b.CentreX(), b.CentreY() + place.S(1.5f), b.Width() * 0.5f + place.S(1),
                                    kBlack.WithAlpha(0.35f));
                  // The last argument equals the margin left around the body, as it does for the
                  // effect-panel knob and the pad editor's knob. When the margin changes, both
                  // follow from rim.
                  DrawKnobBody(canvas, b, place.S(float(rim)));
              });
        Single(123, P(6, 8), P(6, 8), "Synth knob pointer dot", "natural size, placed on the value angle; white art",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.5f, kWhite);
               });
        Single(124, P(4, 5), P(4, 5), "Synth knob tick", "natural size; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.5f, kWhite);
               });
        const int led = P(10, 14);
        Single(126, led, led, "LED, unlit", "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) { DrawLed(canvas, r, false, kValue); });
        Single(127, led, led, "LED, lit", "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) { DrawLed(canvas, r, true, kValue); });

        {
            const int side = P(28, 32), border = 8;
            // The border of 8 leaves a stretch area of (8, 8)-(20, 20) in the 28 wide frame. The
            // dark inner line starts 7 in, so it belongs to the border and is not smeared when the
            // list is stretched.
            const cRectI frame{0, 0, side, side};
            Group(side, side,
                  {{128, frame, "Modulation-matrix list frame", "nine-patch with inner sprite 131, centre filled"},
                   {131, frame.Inset(border, border, border, border), "Inner sprite of 128", "stretch area of 128"}},
                  [frame](cCanvas& canvas, const cPlace& place) {
                      const cRectF r = Map(place, frame);
                      // The rows' cyan texts read on a dark well, not on the light face plate.
                      canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, place.S(6), kSynthWell);
                      // The well is filled first over the full shape, and the wide rim, its edge
                      // line and the inner line are laid over it. Filling the well later would
                      // cover them.
                      canvas.StrokeRoundRect(r.x0, r.y0, r.x1, r.y1, place.S(6), place.S(7), kPanel);
                      canvas.StrokeRoundRect(r.x0, r.y0, r.x1, r.y1, place.S(6), place.S(1), kEdge);
                      canvas.StrokeRoundRect(r.x0 + place.S(7), r.y0 + place.S(7), r.x1 - place.S(7), r.y1 - place.S(7),
                                             place.S(1), place.S(1), kBlack);
                  });
        }
        const int shadeW = P(16, 16), shadeH = P(6, 8);
        Single(129, shadeW, shadeH, "Upper shading strip in the effects-panel gaps", "stretched across; white art",
               [](cCanvas& canvas, const cRectF& r) {
                   // The shading is black that fades in its alpha alone, from half at the top to
                   // nothing at the bottom, so it darkens what lies under it. Strip 130 is the
                   // same fade turned upside down.
                   canvas.FillRect(r.x0, r.y0, r.x1, r.y1,
                                   cPaint::Vertical(kBlack.WithAlpha(0.5f), kBlack.WithAlpha(0.0f), r.y0, r.y1));
               });
        Single(130, shadeW, shadeH, "Lower shading strip in the effects-panel gaps", "stretched across; white art",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillRect(r.x0, r.y0, r.x1, r.y1,
                                   cPaint::Vertical(kBlack.WithAlpha(0.0f), kBlack.WithAlpha(0.5f), r.y0, r.y1));
               });
        Single(134, 32, 32, "Round thumb / ball", "scaled quad; white art", [](cCanvas& canvas, const cRectF& r) {
            // A faint disc over the full width and a solid one of 0.38 of it give a ball with a
            // soft halo. At 32 wide the radii are 16 and about 12.2.
            canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.5f, kWhite.WithAlpha(0.35f));
            canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.38f, kWhite);
        });
        Single(135, centreImage, centreImage, "Right cheek centre image", "natural size, centred", cheekCentre);
        const int arrowW = P(28, 38), arrowH = P(22, 30);
        auto cheekArrow = [](bool up) {
            return [up](cCanvas& canvas, const cRectF& r) {
                // The same inset, a fifth of the height, is used on all four sides. For 28 by 22
                // it is 4.4, which leaves the arrow a box of 19.2 by 13.2.
                const float inset = r.Height() * 0.2f;
                DrawArrow(canvas, {r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset},
                          up ? eDirection::Up : eDirection::Down, kValue);
            };
        };
        Single(136, arrowW, arrowH, "Cheek down arrow", "natural size; grey when disabled", cheekArrow(false));
        Single(137, arrowW, arrowH, "Cheek up arrow; its height sizes the cheek toggles", "natural size",
               cheekArrow(true));
        Single(138, 16, 16, "Synth panel background", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) { DrawPanel(canvas, r, 4.0f, kSynthFace, kSynthRim); });
        Single(140, 8, 32, "Synth page-container background", "scaled quad", [](cCanvas& canvas, const cRectF& r) {
            canvas.FillRect(r.x0, r.y0, r.x1, r.y1,
                            cPaint::Vertical(cColour::FromARGB(0xff262626), kDarker, r.y0, r.y1));
        });
        Single(141, 16, 16, "Multi-editor highlight panel", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) { DrawPanel(canvas, r, 4.0f, kSynthHighlightFace, kLit); });
        AddOscillatorBadges();
        Single(139, 16, 16, "Synth oscillator-strip background", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) { DrawPanel(canvas, r, 4.0f, kSynthStripFace, kSynthRim); });
        Single(113, 16, 16, "Synth strip box behind a column of controls", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, 4.0f, kSynthBoxFace);
                   canvas.StrokeRoundRect(r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f, 4.0f, 1.0f, kSynthRim);
               });
        Single(110, P(20, 26), P(20, 26), "Synth sample-file icon in the file browser", "natural size",
               [](cCanvas& canvas, const cRectF& r) { DrawIcon(canvas, r, eIcon::AudioFile, kValue); });
        Single(142, P(28, 38), P(10, 14), "Pitch-bend wheel thumb", "scaled; grey level by value",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, 2.0f,
                                        cPaint::Vertical(kWhite, cColour::FromARGB(0xff9a9a9a), r.y0, r.y1));
                   canvas.FillRect(r.x0 + 2, r.CentreY() - 0.5f, r.x1 - 2, r.CentreY() + 0.5f, kBlack.WithAlpha(0.5f));
               });
        {
            const int w = P(32, 44), h = P(112, 150), margin = 2;
            // On the phone the body is (2, 2)-(34, 114). With 12 kept for the caption the track is
            // (6, 22)-(30, 106): 8 below the housing's top and 8 above its bottom.
            const cRectI body{margin, margin, margin + w, margin + h};
            // The housing starts below the body's top: the "PITCH" caption
            // stands there, in line with the pads' titles.
            const int captionRoom = P(12, 14);
            const cRectI track = body.Inset(P(4, 6), captionRoom + P(8, 10), P(4, 6), P(8, 10));
            Group(w + 2 * margin, h + 2 * margin,
                  {{143, {0, 0, w + 2 * margin, h + 2 * margin}, "Pitch-bend wheel, drawn", "natural size"},
                   {144, body, "Pitch-bend wheel, layout", "size sprite: layout only"},
                   {145, track, "Marker: wheel track inside 144", "marker: never drawn"}},
                  [body, track, captionRoom](cCanvas& canvas, const cPlace& place) {
                      cRectF b = Map(place, body);
                      // Lowers the top of the painted housing by the caption's height, while size
                      // sprite 144 still covers the caption. The track's rectangle already
                      // includes the same height, so the two must use the same captionRoom.
                      b.y0 += place.S(float(captionRoom));
                      DrawShadow(canvas, b, place.S(4));
                      DrawPanel(canvas, b, place.S(4), kSynthFace, kSynthRim);
                      const cRectF t = Map(place, track);
                      canvas.FillRoundRect(t.x0, t.y0, t.x1, t.y1, place.S(3),
                                           cPaint::Vertical(kBlack, cColour::FromARGB(0xff181818), t.y0, t.y1));
                      // The line lies at the middle of the track, not of the body. The caption's
                      // room makes these differ: the track's middle is at 64 on the phone, the
                      // body's at 58.
                      canvas.FillRect(t.x0 + place.S(2), t.CentreY() - place.S(0.5f), t.x1 - place.S(2),
                                      t.CentreY() + place.S(0.5f), kLit.WithAlpha(0.6f));
                  });
        }
        {
            // Narrow: the box stretches as a three-patch across.
            const int w = P(24, 32), h = P(22, 30), margin = 1;
            // With 24 by 22 and a margin of 1 the body is (1, 1)-(25, 23), and the text area (6,
            // 3)-(20, 21) lies inside it. The sprite is 26 by 24.
            const cRectI body{margin, margin, margin + w, margin + h};
            Group(w + 2 * margin, h + 2 * margin,
                  {{146, {0, 0, w + 2 * margin, h + 2 * margin}, "Synth value box, drawn", "three-patch across"},
                   {147, body, "Synth value box, layout", "size sprite: layout only"},
                   {148, body.Inset(P(5, 7), 2, P(5, 7), 2), "Marker: value-text area inside 147",
                    "marker: never drawn"}},
                  [body](cCanvas& canvas, const cPlace& place) {
                      const cRectF b = Map(place, body);
                      // The negative inset grows the panel by the margin, so it fills the whole
                      // drawn sprite. Size sprite 147 thus lies one inside the visible edge.
                      DrawPanel(canvas, b.Inset(-place.S(1)), place.S(4), cColour::FromARGB(0xff0e0e0e),
                                cColour::FromARGB(0xff4a4a4a));
                  });
        }
        {
            // The pad widget grows up to this size and no further.
            const int side = P(160, 220), inner = P(12, 16), active = P(6, 8);
            // For a side of 160 the active area is (6, 6)-(154, 154) and the stretch area (12,
            // 12)-(148, 148). The outline round the active area is therefore in the unstretched
            // border and keeps its thickness when the pad is drawn smaller.
            const cRectI pad{0, 0, side, side};
            Group(side, side,
                  {{149, pad, "XY pad image", "nine-patch with inner sprite 151"},
                   {150, pad.Inset(active, active, active, active), "Marker: XY pad active area inside 149",
                    "marker: never drawn"},
                   {151, pad.Inset(inner, inner, inner, inner), "Inner sprite of 149", "stretch area of 149"}},
                  [pad, active](cCanvas& canvas, const cPlace& place) {
                      DrawPanel(canvas, Map(place, pad), place.S(6), cColour::FromARGB(0xff141414), kEdge);
                      // The outline is drawn on the very rectangle that marker 150 reports, so
                      // what the user sees as the edge is where the active area ends.
                      const cRectF a = Map(place, pad.Inset(active, active, active, active));
                      canvas.StrokeRoundRect(a.x0, a.y0, a.x1, a.y1, place.S(3), place.S(1), kLit.WithAlpha(0.5f));
                  });
        }
    }

    // Adds the small row buttons, a table of icons, the glow of touched knobs and the list
    // highlight. Icons with equal size and treatment are kept in the table, so adding one takes a
    // single row.
    void AddRowButtonsAndIcons()
    {
        const int row = P(16, 20);
        Single(181, row, row, "Small row button (OMNI, ENABLE), off", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) { DrawButtonFace(canvas, r, 3.0f, false); });
        Single(182, row, row, "Small row button, on", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) { DrawButtonFace(canvas, r, 3.0f, true); });

        const int icon = P(20, 28);
        // One row of the icon table. The last field tells whether the colour is part of the art:
        // true paints with kValue, false paints in white and says so in the drawing text.
        struct cIconDef
        {
            int index;
            eIcon icon;
            const char* role;
            bool tinted;
        };
        const cIconDef icons[] = {
            {186, eIcon::Dotted, "Dotted-feel icon (quantize feel cell 0)", false},
            {189, eIcon::Import, "MIDI-file import icon", false},
            {192, eIcon::Export, "MIDI-file export icon", false},
            {197, eIcon::Cross, "Icon of alert button No and of the PANIC button", false},
            {218, eIcon::Share, "Share icon", false},
            {220, eIcon::Triplet, "Triplet-feel icon (quantize feel cell 1)", false},
            {221, eIcon::Power, "Icon of the companion page's Enable button", false},
            {222, eIcon::Check, "Icon of alert button OK and of the Quantize button", false},
            {226, eIcon::Folder, "Folder icon in the file browser", true},
            {227, eIcon::InUse, "In-use badge of the file browser's rows", true},
            {228, eIcon::UpArrow, "Up-arrow icon of the file browser's up button", false},
            {229, eIcon::Project, "Project-folder icon in the file browser", true},
            {230, eIcon::Archive, "Project-archive icon in the file browser", true},
            {231, eIcon::Chain, "Effect-chain icon in the file browser", true},
            {232, eIcon::MidiFile, "MIDI-file type icon in the file browser", true},
            {360, eIcon::Effect, "Effect package icon", false},
            {461, eIcon::AudioFile, "Audio-file icon in the file browser", true},
        };
        for (const cIconDef& def : icons)
        {
            // Copies the row's values for the painter to capture. The table is a local array, so a
            // painter that kept a reference to the row could read it after this method has ended.
            const eIcon kind = def.icon;
            const bool tinted = def.tinted;
            Single(def.index, icon, icon, def.role,
                   tinted ? "natural size, centred" : "natural size, centred; white art",
                   [kind, tinted](cCanvas& canvas, const cRectF& r) {
                       DrawIcon(canvas, r, kind, tinted ? kValue : kWhite);
                   });
        }

        const int glow = P(64, 86), reference = P(48, 64);
        // Centres the reference square in the glow: (64 - 48) / 2 = 8 on the phone and (86 - 64) /
        // 2 = 11 on a tablet. Both differences are even, so the halves are exact and the two
        // centres agree.
        const int offset = (glow - reference) / 2;
        Group(glow, glow,
              {{223, {0, 0, glow, glow}, "Touch glow of knobs", "scaled square; tinted: white glow art"},
               {224,
                {offset, offset, offset + reference, offset + reference},
                "Glow reference: the knob width the glow is drawn for",
                "marker: never drawn"}},
              [glow, reference](cCanvas& canvas, const cPlace& place) {
                  // A halo: the knobs draw it over their bodies, so it is
                  // brightest at the body's edge and fades both ways.
                  const float cx = place.X(glow * 0.5f), cy = place.Y(glow * 0.5f);
                  // The brightest radius is half the reference width, that is the knob's edge.
                  // From there the glow runs out to the sprite's edge, from 24 to 32 for the
                  // phone's numbers.
                  const float outer = place.S(glow * 0.5f), edge = place.S(reference * 0.5f);
                  constexpr int kOutward = 12, kInward = 5;
                  // The spacing of the rings. From 24 to 32 in 12 steps it is about 0.67; the
                  // strokes are made half a pixel wider than that so that neighbouring rings
                  // overlap and no gaps show.
                  const float pitch = (outer - edge) / float(kOutward);
                  for (int i = 0; i < kOutward; ++i)
                  {
                      // The alpha falls in a straight line from 0.5 at the edge to about 0.04 in
                      // the twelfth ring, so the glow is nearly gone before the sprite ends.
                      const float t = float(i) / float(kOutward);
                      canvas.StrokeCircle(cx, cy, edge + (outer - edge) * t, pitch + 0.5f,
                                          kWhite.WithAlpha(0.5f * (1.0f - t)));
                  }
                  // Starts at 1 because the edge itself was drawn by the loop before. The five
                  // inner rings fade faster, from 0.25 to 0.05, and reach only about 3.3 inwards
                  // on the phone, which leaves the middle of the knob clear.
                  for (int i = 1; i <= kInward; ++i)
                      canvas.StrokeCircle(cx, cy, edge - pitch * float(i), pitch + 0.5f,
                                          kWhite.WithAlpha(0.3f * (1.0f - float(i) / float(kInward + 1))));
              });
        Single(225, 8, 8, "Selection highlight of list rows", "scaled quad", [](cCanvas& canvas, const cRectF& r) {
            canvas.FillRect(r.x0, r.y0, r.x1, r.y1, kLit.WithAlpha(0.55f));
        });
    }

    // Adds the frames of the web view, drop-down panels and dialogues, the pointer arrows, the
    // spinner and the recording markers. The frames with a shadow build their own margins, since
    // they also need inner sprites and markers that Skin does not offer.
    void AddFramesAndDialogues()
    {
        // A one-pixel rim, drawn around the web-view area grown by one pixel;
        // symmetric with a clear middle so it stretches as a nine-patch.
        Single(6, 6, 6, "Frame around the web-view area", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) {
                   // The top and bottom bars take the full width and the side bars stop one pixel
                   // short of them, so the corners are painted once and the four bars do not
                   // overlap.
                   canvas.FillRect(r.x0, r.y0, r.x1, r.y0 + 1, kEdge);
                   canvas.FillRect(r.x0, r.y1 - 1, r.x1, r.y1, kEdge);
                   canvas.FillRect(r.x0, r.y0 + 1, r.x0 + 1, r.y1 - 1, kEdge);
                   canvas.FillRect(r.x1 - 1, r.y0 + 1, r.x1, r.y1 - 1, kEdge);
               });

        // Insets and the title height are the same in every profile.
        {
            const int w = 40, h = 48, margin = 3;
            // The body sits one higher than the margin alone would put it: (3, 2)-(43, 50) in a
            // sprite of 46 by 54. That leaves 2 above and 4 below, room for a shadow that falls
            // downwards.
            const cRectI body{margin, margin - 1, margin + w, margin - 1 + h};
            const cRectI whole{0, 0, w + 2 * margin, h + 2 * margin};
            Group(whole.Width(), whole.Height(),
                  {{233, whole, "Drop-down panel frame, drawn", "nine-patch with inner sprite 234"},
                   {234, body.Inset(6, 12, 6, 6), "Drop-down frame inner sprite", "stretch area of 233"},
                   {235, body, "Drop-down frame size sprite", "size sprite: layout only"}},
                  [body](cCanvas& canvas, const cPlace& place) {
                      const cRectF b = Map(place, body);
                      DrawShadow(canvas, b, place.S(5));
                      DrawPanel(canvas, b, place.S(5), kDark, kLit);
                      // The accent bar lies 4 to 6 below the top, within the 12 that inner sprite
                      // 234 keeps unstretched, so its height stays the same. Across, it starts
                      // where the stretch area starts, 6 in, and so grows with the panel.
                      canvas.FillRect(b.x0 + place.S(6), b.y0 + place.S(4), b.x1 - place.S(6), b.y0 + place.S(6),
                                      kLit.WithAlpha(0.5f));
                  });
        }
        const int arrowW = P(24, 32), arrowH = P(12, 16);
        auto pointer = [](bool down) {
            return [down](cCanvas& canvas, const cRectF& r) {
                DrawArrow(canvas, r, down ? eDirection::Down : eDirection::Up, kLit);
                // The dark arrow is 3 narrower on each side and 3 short of the tip, but shares the
                // edge opposite the tip. The light arrow beneath therefore shows along the slanted
                // sides only, and the open edge can join the dialogue.
                const cRectF inner{r.x0 + 3, down ? r.y0 : r.y0 + 3, r.x1 - 3, down ? r.y1 - 3 : r.y1};
                DrawArrow(canvas, inner, down ? eDirection::Down : eDirection::Up, kDark);
            };
        };
        Single(280, arrowW, arrowH, "Dialogue pointer arrow, dialogue above its anchor", "natural size", pointer(true));
        Single(281, arrowW, arrowH, "Dialogue pointer arrow, dialogue below its anchor", "natural size",
               pointer(false));
        {
            const int w = 64, h = 80, margin = 4, title = 30;
            // As with the drop-down frame, the body is one higher than centred: (4, 3)-(68, 83) in
            // 72 by 88, with 3 above and 5 below for the shadow.
            const cRectI body{margin, margin - 1, margin + w, margin - 1 + h};
            // The top border of the nine-patch is 36, more than the title bar's 30 and the line
            // under it, so the title does not stretch in height. The content area begins 34 below
            // the body's top, clear of that line.
            const cRectI whole{0, 0, w + 2 * margin, h + 2 * margin};
            Group(whole.Width(), whole.Height(),
                  {{282, whole, "Dialogue frame, drawn", "nine-patch with inner sprite 283"},
                   {283, body.Inset(6, 36, 6, 5), "Dialogue frame inner sprite", "stretch area of 282"},
                   {284, body, "Dialogue frame size sprite", "size sprite: layout only"},
                   {285, body.Inset(3, 34, 3, 3), "Marker: dialogue content area", "marker: never drawn"},
                   {286,
                    {body.x0, body.y0, body.x1, body.y0 + title},
                    "Marker: dialogue title bar",
                    "marker: never drawn"}},
                  [body](cCanvas& canvas, const cPlace& place) {
                      const cRectF b = Map(place, body);
                      DrawShadow(canvas, b, place.S(6));
                      // A light face: dialogues draw their texts (alert lines, titles) dark.
                      DrawPanel(canvas, b, place.S(6), cColour::FromARGB(0xffc8c8c8), cColour::FromARGB(0xff7a7a7a));
                      // The title is painted down to the same 30 that marker 286 reports. They
                      // share the constant, so the text placed by the marker stays on the painted
                      // bar.
                      const float titleBottom = b.y0 + place.S(title);
                      // Intersects two shapes by taking the larger of their signed distances: the
                      // panel's rounded rectangle and the half plane above titleBottom. A point is
                      // inside only if both are negative, so the bar follows the round top corners
                      // and ends in a straight line below.
                      canvas.FillShape(
                          b.x0, b.y0, b.x1, titleBottom,
                          [b, titleBottom, &place](float x, float y) {
                              return std::max(
                                  RoundRectDistance(x, y, b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, place.S(5)),
                                  y - titleBottom);
                          },
                          // Light, because the title and the close icon are drawn dark
                          // (and the pressed icon blue) over it.
                          cPaint::Vertical(cColour::FromARGB(0xffe4e4e4), cColour::FromARGB(0xffb4b4b4), b.y0,
                                           titleBottom));
                      canvas.FillRect(b.x0 + 1, titleBottom, b.x1 - 1, titleBottom + place.S(1), kLit);
                  });
        }
        Single(287, P(24, 30), P(24, 30), "Busy spinner", "natural size, rotated; white art",
               [](cCanvas& canvas, const cRectF& r) { DrawIcon(canvas, r, eIcon::Spinner, kWhite); });
        // Both recording markers have the same size and red, and the record option shows in the
        // shape: a ring round a dot of 0.28 of the width when it is set, a plain dot of 0.45 when
        // it is not.
        const int marker = P(14, 18);
        const cColour red = cColour::FromARGB(0xffe02020);
        Single(308, marker, marker, "Recording marker with the record option set", "natural size, centred; blinks",
               [red](cCanvas& canvas, const cRectF& r) {
                   canvas.StrokeCircle(r.CentreX(), r.CentreY(), r.Width() * 0.5f, 1.5f, red);
                   canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.28f, red);
               });
        Single(312, marker, marker, "Recording marker", "natural size, centred; blinks",
               [red](cCanvas& canvas, const cRectF& r) {
                   canvas.FillCircle(r.CentreX(), r.CentreY(), r.Width() * 0.45f, red);
               });
    }

    // Adds the scroll bars, the spin button's parts, the fader by way of AddSlider, and the label
    // box. One painter each serves the tracks, the thumbs and the grips in their sizes and
    // directions.
    void AddScrollBarsSpinAndLabel()
    {
        const int large = P(24, 32), small = P(8, 12);
        auto track = [](cCanvas& canvas, const cRectF& r) {
            DrawPanel(canvas, r, r.Width() * 0.5f, cColour::FromARGB(0xff161616), kEdge);
        };
        Single(326, large, large, "Large scroll-bar track", "three-patch along the axis; tinted", track);
        Single(327, small, small, "Small scroll-bar track; list scroll bar", "three-patch along the axis", track);
        auto thumb = [](cCanvas& canvas, const cRectF& r) {
            // Taking the shorter side makes the ends round in either direction: a 32 by 12 thumb
            // and a 12 by 32 one both get a radius of 6. Using the width alone would break the
            // lying thumbs.
            const float radius = std::min(r.Width(), r.Height()) * 0.5f;
            canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, radius, cColour::FromARGB(0xffb4b4b4));
            canvas.FillRoundRect(r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1, radius - 1, cColour::FromARGB(0xffe6e6e6));
        };
        const int thumbLong = P(32, 44), thumbShort = P(12, 16), smallLong = P(20, 28), smallShort = P(6, 10);
        Single(328, thumbLong, thumbShort, "Large thumb, horizontal", "three-patch along x; tinted: light art", thumb);
        Single(329, smallLong, smallShort, "Small thumb, horizontal", "three-patch along x", thumb);
        Single(330, thumbShort, thumbLong, "Large thumb, vertical", "three-patch along y; tinted: light art", thumb);
        Single(331, smallShort, smallLong, "Small thumb, vertical (lists)", "three-patch along y", thumb);
        auto grip = [](bool horizontal) {
            return [horizontal](cCanvas& canvas, const cRectF& r) {
                const cColour ridge = cColour::FromARGB(0xff707070);
                for (int i = 0; i < 3; ++i)
                {
                    // A horizontal grip, for a bar that moves sideways, has upright ridges; a
                    // vertical one has lying ridges. The ridges stand in the middle of three equal
                    // parts: on a 10 wide grip at about 1.7, 5 and 8.3.
                    if (horizontal)
                    {
                        const float x = r.x0 + (i + 0.5f) * r.Width() / 3.0f;
                        canvas.FillRect(x - 0.5f, r.y0, x + 0.5f, r.y1, ridge);
                    }
                    else
                    {
                        const float y = r.y0 + (i + 0.5f) * r.Height() / 3.0f;
                        canvas.FillRect(r.x0, y - 0.5f, r.x1, y + 0.5f, ridge);
                    }
                }
            };
        };
        Single(332, P(10, 14), P(8, 10), "Large grip, horizontal", "quad centred on the thumb", grip(true));
        Single(333, P(6, 8), P(4, 6), "Small grip, horizontal", "quad centred on the thumb", grip(true));
        Single(334, P(8, 10), P(10, 14), "Large grip, vertical", "quad centred on the thumb", grip(false));
        Single(335, P(4, 6), P(6, 8), "Small grip, vertical (lists)", "quad centred on the thumb", grip(false));

        const int spin = P(28, 38);
        auto spinArrow = [](bool up) {
            return [up](cCanvas& canvas, const cRectF& b) {
                DrawButtonFace(canvas, b, 4.0f, false);
                // The arrow's box is 0.4 of the width across and centred: on a 28 pixel face a is
                // 5.6, which gives 11.2 by about 6.7.
                const float a = b.Width() * 0.2f;
                DrawArrow(canvas, {b.CentreX() - a, b.CentreY() - a * 0.6f, b.CentreX() + a, b.CentreY() + a * 0.6f},
                          up ? eDirection::Up : eDirection::Down, kValue);
            };
        };
        Skin(338, 339, spin, spin, "Spin-button down arrow, drawn", "Spin-button down arrow, size sprite",
             "natural size; pressed tinted grey", spinArrow(false));
        // Painted without a shadow, yet through Skin, so the value box has the same margins and
        // the same height as the two arrow buttons and lines up with them.
        Skin(
            340, 341, P(24, 32), spin, "Spin-button value box, drawn", "Spin-button value box, size sprite",
            "three-patch across",
            [](cCanvas& canvas, const cRectF& b) { DrawPanel(canvas, b, 4.0f, cColour::FromARGB(0xff0e0e0e), kEdge); },
            false);
        Skin(342, 343, spin, spin, "Spin-button up arrow, drawn", "Spin-button up arrow, size sprite",
             "natural size; pressed tinted grey", spinArrow(true));
        AddSlider();

        // Small, because the box is a nine-patch without inner sprite: labels
        // as low as a small font plus the insets must not turn it inside out.
        const int w = P(14, 18), h = P(14, 18), frame = 2;
        const cRectI box{0, 0, w, h};
        // Here the drawn sprite 350 lies inside the size sprite 351, the other way round from
        // Skin: the label takes up 2 more on each side than is painted. 350 also acts as the inner
        // sprite of 351.
        Group(w, h,
              {{350, box.Inset(frame, frame, frame, frame), "Label box, drawn; titled frame; inner sprite of 351",
                "nine-patch without inner sprite"},
               {351, box, "Label box size sprite; companion page picture", "size sprite; nine-patch with inner 350"},
               {352, box.Inset(P(5, 6), P(3, 4), P(5, 6), P(3, 4)), "Marker: label text area inside 351",
                "marker: never drawn"}},
              [box](cCanvas& canvas, const cPlace& place) {
                  // A light field: labels write their values in dark text on it.
                  const cRectF b = Map(place, box.Inset(frame, frame, frame, frame));
                  DrawPanel(canvas, b, place.S(3), cColour::FromARGB(0xffe4e4e4), cColour::FromARGB(0xff5a5a5a));
              });
    }

    // The fader of the mixing desk: a slotted track with scale marks, a cap
    // that rides in the slot, and the glow drawn to the cap's right (and,
    // mirrored, to its left) while a finger holds it.
    void AddSlider()
    {
        // Track and cap are separate sprites, and the cap is wider than the track, 32 against 24.
        // The cap is placed over the track by its own centre, so neither needs a marker.
        const int trackW = P(24, 32), trackH = P(160, 200);
        Single(344, trackW, trackH, "Slider track (mixing-desk fader)", "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) {
                   // Keeps the scale 5 percent of the height away from both ends. On a 160 high
                   // track that is 8, so the eleven marks run from 8 to 152 in steps of 14.4.
                   const float inset = r.Height() * 0.05f, cx = r.CentreX();
                   const cColour mark = cColour::FromARGB(0xff5a5a5a);
                   for (int i = 0; i <= 10; ++i)
                   {
                       const float y = r.y0 + inset + (r.Height() - 2.0f * inset) * float(i) / 10.0f;
                       // The marks at both ends and in the middle, i = 0, 5 and 10, reach over the
                       // full width; the others reach 0.32 of it to each side, about 7.7 on a 24
                       // wide track.
                       const float reach = i % 5 == 0 ? r.Width() * 0.5f : r.Width() * 0.32f;
                       canvas.FillRect(cx - reach, y - 0.5f, cx + reach, y + 0.5f, mark);
                   }
                   // The slot is drawn after the marks so that it cuts them in two. It runs 3 past
                   // the first and the last mark, which is its corner radius, so its straight part
                   // ends at those marks.
                   canvas.FillRoundRect(cx - 3.0f, r.y0 + inset - 3.0f, cx + 3.0f, r.y1 - inset + 3.0f, 3.0f,
                                        cColour::FromARGB(0xff0a0a0a));
               });
        Single(345, P(32, 44), P(18, 24), "Slider thumb (fader cap)", "natural size, centred on the value",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillRoundRect(
                       r.x0, r.y0, r.x1, r.y1, 3.0f,
                       cPaint::Vertical(cColour::FromARGB(0xffd0d0d0), cColour::FromARGB(0xff707070), r.y0, r.y1));
                   canvas.StrokeRoundRect(r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f, 3.0f, 1.0f,
                                          cColour::FromARGB(0xff303030));
                   // The coloured line marks the cap's centre, the point that is set on the value,
                   // and stops 3 short of the sides.
                   canvas.FillRect(r.x0 + 3.0f, r.CentreY() - 1.0f, r.x1 - 3.0f, r.CentreY() + 1.0f, kValue);
               });
        Single(346, P(10, 14), P(36, 48), "Slider touch glow, right of the thumb",
               "scaled quad; tinted: white glow art", [](cCanvas& canvas, const cRectF& r) {
                   // One step for each pixel column. Taking the columns from the mapped width
                   // makes the fade finer on a larger canvas and leaves no gaps between the
                   // strips.
                   const int columns = int(r.Width());
                   for (int i = 0; i < columns; ++i)
                   {
                       // The half samples the middle of the column: with 10 columns the values go
                       // from 0.95 beside the thumb to 0.05 at the far end.
                       const float fade = 1.0f - (float(i) + 0.5f) / float(columns);
                       for (int band = 0; band < 6; ++band)
                       {
                           // Six bands lie over each other, each 7 percent of the height shorter
                           // at both ends. Where all six overlap, their alphas of up to 0.16 build
                           // up to about 0.63 in the first column; towards the top and bottom
                           // fewer bands overlap, which makes the glow soft there.
                           const float shrink = r.Height() * 0.07f * float(band);
                           canvas.FillRect(r.x0 + float(i), r.y0 + shrink, r.x0 + float(i + 1), r.y1 - shrink,
                                           kWhite.WithAlpha(0.16f * fade));
                       }
                   }
               });
    }

    // Adds the frame of the loop-direction display, the markers that place its icons, and the four
    // icons themselves, each as a drawn and a layout sprite.
    void AddLoopDirection()
    {
        const int w = P(28, 36), h = P(24, 30);
        const cRectI frame{0, 0, w, h};
        // One unit wide, because only its top left corner is used: (14, 12) for the 28 by 24
        // frame. The four markers share this rectangle, so the icons appear at the same spot, but
        // each value keeps an index that could be moved alone.
        const cRectI centre{w / 2, h / 2, w / 2 + 1, h / 2 + 1};
        Group(w, h,
              {{389, frame, "Loop-direction icon frame", "natural size, left of the lamp button"},
               {390, centre, "Marker: value-0 icon position (its top-left corner)", "marker: never drawn"},
               {391, centre, "Marker: value-2 icon position", "marker: never drawn"},
               {392, centre, "Marker: value-1 icon position", "marker: never drawn"},
               {393, centre, "Marker: value-3 icon position", "marker: never drawn"}},
              [frame](cCanvas& canvas, const cPlace& place) {
                  DrawPanel(canvas, Map(place, frame), place.S(3), cColour::FromARGB(0xff141414), kEdge);
              });

        // Forward, ping-pong, backward and one-shot.
        const int icon = P(16, 20);
        auto loopIcon = [](int value) {
            return [value](cCanvas& canvas, const cRectF& r) {
                // The arrows and lines are measured from the centre in units of s, 0.35 of the
                // width. For a 16 pixel icon s is 5.6, so the drawing stays about 2.4 away from
                // the left and right edges.
                const float cx = r.CentreX(), cy = r.CentreY(), s = r.Width() * 0.35f;
                const cColour c = kValue;
                switch (value)
                {
                case 0:
                    // The shaft runs a little past the centre, where the arrow head begins, so the
                    // two overlap and no seam shows. The backward icon does the same from the
                    // other side.
                    canvas.FillLine(cx - s, cy, cx + s * 0.2f, cy, 2.0f, c);
                    DrawArrow(canvas, {cx, cy - s * 0.6f, cx + s, cy + s * 0.6f}, eDirection::Right, c);
                    break;
                case 1:
                    DrawArrow(canvas, {cx - s, cy - s * 0.6f, cx - s * 0.1f, cy + s * 0.6f}, eDirection::Left, c);
                    DrawArrow(canvas, {cx + s * 0.1f, cy - s * 0.6f, cx + s, cy + s * 0.6f}, eDirection::Right, c);
                    break;
                case 2:
                    canvas.FillLine(cx - s * 0.2f, cy, cx + s, cy, 2.0f, c);
                    DrawArrow(canvas, {cx - s, cy - s * 0.6f, cx, cy + s * 0.6f}, eDirection::Left, c);
                    break;
                // Value 3, and any value not listed, gets the one-shot icon: an arrow that runs up
                // to a bar. The bar starts 0.1 s after the arrow's tip.
                default:
                    DrawArrow(canvas, {cx - s, cy - s * 0.6f, cx + s * 0.4f, cy + s * 0.6f}, eDirection::Right, c);
                    canvas.FillRect(cx + s * 0.5f, cy - s * 0.6f, cx + s, cy + s * 0.6f, c);
                    break;
                }
            };
        };
        auto iconPair = [this, icon](int drawn, int size, const char* drawnRole, const char* sizeRole,
                                     std::function<void(cCanvas&, const cRectF&)> art) {
            // A margin of 1 on four sides: a 16 pixel icon has the body (1, 1)-(17, 17) in a
            // sprite of 18. The art is painted into the body, so the outer ring stays free.
            const cRectI body{1, 1, 1 + icon, 1 + icon};
            Group(icon + 2, icon + 2,
                  {{drawn, {0, 0, icon + 2, icon + 2}, drawnRole, "natural size, centred on its marker"},
                   {size, body, sizeRole, "size sprite: layout only"}},
                  [body, art](cCanvas& canvas, const cPlace& place) { art(canvas, Map(place, body)); });
        };
        // The index pairs follow neither the order of the values nor a fixed distance: value 2 has
        // 395 with 396, value 1 has 398 with 401. The markers above are crossed too, 391 for value
        // 2 and 392 for value 1.
        iconPair(394, 397, "Loop icon value 0 (forward), drawn", "Loop icon value 0, layout", loopIcon(0));
        iconPair(395, 396, "Loop icon value 2 (backward), drawn", "Loop icon value 2, layout", loopIcon(2));
        iconPair(398, 401, "Loop icon value 1 (ping-pong), drawn", "Loop icon value 1, layout", loopIcon(1));
        iconPair(399, 400, "Loop icon value 3 (one shot), drawn", "Loop icon value 3, layout", loopIcon(3));
    }

    void AddLeds()
    {
        // LED types 0..5 by shape; unlit index = lit index - 6.
        struct cLedDef
        {
            int lit;
            int type;
        };
        // Maps the lit indices 417 to 422 to their shapes, which are not in numerical order. The
        // unlit ones follow by subtracting 6 and fill 411 to 416, directly below, so the two
        // ranges do not collide.
        const cLedDef leds[] = {{417, 2}, {418, 5}, {419, 0}, {420, 3}, {421, 1}, {422, 4}};
        const int side = P(12, 16);
        for (const cLedDef& def : leds)
            for (bool lit : {false, true})
            {
                // The painter captures this copy and lit by value, since the table and the loop
                // variables are gone when the layout runs it.
                const int type = def.type;
                // For example, type 2 is 417 when lit and 411 when unlit. Changing the distance of
                // 6 to less than the number of types would make the unlit indices run into the lit
                // ones.
                const int index = lit ? def.lit : def.lit - 6;
                Single(index, side, side, lit ? "LED, lit (type by shape)" : "LED, unlit (type by shape)",
                       lit ? "natural size overlay; tinted: white art" : "natural size; tinted: grey art",
                       [type, lit](cCanvas& canvas, const cRectF& r) {
                           const float cx = r.CentreX(), cy = r.CentreY(), s = r.Width() * 0.5f;
                           // The lit art is white so that a tint shows at full strength, the unlit
                           // art a dark grey that stays dim under the same tint.
                           const cColour face = lit ? kWhite : cColour::FromARGB(0xff505050);
                           // The halo fills the whole sprite and is painted before the shape,
                           // which then lies over it. The unlit look leaves it out, so its
                           // background stays clear.
                           if (lit)
                               canvas.FillCircle(cx, cy, s, kWhite.WithAlpha(0.3f));
                           // The shapes stay within 0.8 of the half width s, apart from the halo.
                           // Type 5 falls to the default branch and is drawn as a ring, as any
                           // type not listed would be.
                           switch (type)
                           {
                           case 0:
                               canvas.FillCircle(cx, cy, s * 0.65f, face);
                               break;
                           case 1:
                               canvas.FillRoundRect(cx - s * 0.6f, cy - s * 0.6f, cx + s * 0.6f, cy + s * 0.6f, 1.5f,
                                                    face);
                               break;
                           case 2:
                               canvas.FillCircle(cx, cy, s * 0.4f, face);
                               break;
                           case 3:
                               canvas.FillRoundRect(cx - s * 0.75f, cy - s * 0.35f, cx + s * 0.75f, cy + s * 0.35f,
                                                    1.5f, face);
                               break;
                           case 4:
                               // Four points given as x, y pairs, clockwise from the top, make a
                               // diamond. FillPolygon needs a convex shape, which a diamond is.
                               canvas.FillPolygon(
                                   {cx, cy - s * 0.7f, cx + s * 0.7f, cy, cx, cy + s * 0.7f, cx - s * 0.7f, cy}, face);
                               break;
                           default:
                               canvas.StrokeCircle(cx, cy, s * 0.65f, s * 0.3f, face);
                               break;
                           }
                       });
            }
    }

    // Adds the tab strip, the segment strips for level meters and the setup screen's background.
    // The segment strips are shown from one end up to the length for the level, so their pattern
    // must begin with a lit segment at that end.
    void AddStripsAndBackgrounds()
    {
        Single(445, 8, P(32, 44), "Horizontal tab strip (tab-row background)", "three-patch across",
               [](cCanvas& canvas, const cRectF& r) {
                   canvas.FillRect(r.x0, r.y0, r.x1, r.y1,
                                   cPaint::Vertical(cColour::FromARGB(0xff2a2a2a), kDarker, r.y0, r.y1));
                   canvas.FillRect(r.x0, r.y1 - 2, r.x1, r.y1, kLit);
               });

        // Segment strips repeat every 2 pixels (one lit, one gap) so any even pitch fits.
        const int stripLength = P(256, 320), stripThickness = P(6, 8), pitch = 4;
        // Captures by reference, which is fine because it is called right here and not stored. The
        // painter inside it is stored, and takes its rectangle by value.
        auto horizontalStripGroup = [&](int strip, int reference, const char* stripRole, const char* referenceRole) {
            const cRectI rect{0, 0, stripLength, stripThickness};
            Group(stripLength, stripThickness,
                  {{strip, rect, stripRole, "first length pixels from the left; tinted: white art"},
                   {reference, {0, 0, pitch, stripThickness}, referenceRole, "marker: never drawn"}},
                  [rect](cCanvas& canvas, const cPlace& place) {
                      const cRectF r = Map(place, rect);
                      // Each step paints one lit column and leaves the next one clear: a strip of
                      // 256 has 128 segments. The gaps stay fully transparent, so the meter's
                      // background shows through.
                      for (float x = r.x0; x < r.x1; x += place.S(2))
                          canvas.FillRect(x, r.y0, x + place.S(1), r.y1, kWhite);
                  });
        };
        horizontalStripGroup(454, 455, "Horizontal meter segment strip; envelope band shading",
                             "Sampler bar pitch reference: pitch = its width");
        horizontalStripGroup(456, 457, "Horizontal meter segment strip (tablet sampler bar)",
                             "Tablet sampler bar pitch reference");
        // The same pattern turned upright, with the thickness and length swapped. It has no
        // reference sprite of its own.
        Single(458, stripThickness, stripLength, "Vertical level-meter segment strip",
               "first length pixels from the top; tinted: white art", [](cCanvas& canvas, const cRectF& r) {
                   for (float y = r.y0; y < r.y1; y += 2.0f)
                       canvas.FillRect(r.x0, y, r.x1, y + 1.0f, kWhite);
               });
        {
            const int side = 64, inner = 16;
            const cRectI rect{0, 0, side, side};
            Group(side, side,
                  {{462, rect, "Setup-screen background", "nine-patch with inner sprite 463"},
                   {463, rect.Inset(inner, inner, inner, inner), "Setup-screen background inner sprite",
                    "stretch area of 462"}},
                  [rect](cCanvas& canvas, const cPlace& place) {
                      const cRectF r = Map(place, rect);
                      // The dark ground fills the whole square, including the corners outside the
                      // rounded light face, so nothing behind shows through. The face starts 4 in
                      // with a radius of 6 and ends its corners at 10, inside the border of 16
                      // that is not stretched.
                      canvas.FillRect(r.x0, r.y0, r.x1, r.y1, kDarker);
                      // A light face, as the dialogues': the setup pages draw their
                      // captions, switch labels and explanations dark over it.
                      DrawPanel(canvas, r.Inset(place.S(4)), place.S(6), cColour::FromARGB(0xffc8c8c8),
                                cColour::FromARGB(0xff7a7a7a));
                  });
        }
    }

    // Toolkit images that no index was given for.
    void AddToolkitParts()
    {
        Single(423, 16, 16, "Vertical tab strip (tab-column background)", "nine-patch without inner sprite",
               [](cCanvas& canvas, const cRectF& r) {
                   // The dark ground is laid first and the 2 pixel light line over its right edge.
                   // Sprite 445 has the same line along its bottom edge, for tabs in a row.
                   canvas.FillRect(r.x0, r.y0, r.x1, r.y1, kDarker);
                   canvas.FillRect(r.x1 - 2, r.y0, r.x1, r.y1, kLit);
               });
        const int frameH = P(10, 14);
        Single(424, P(16, 22), frameH, "Progress-bar frame", "three-patch across",
               [](cCanvas& canvas, const cRectF& r) {
                   DrawPanel(canvas, r, r.Height() * 0.5f, cColour::FromARGB(0xff101010), kEdge);
               });
        // Made 4 lower than the frame, 6 against 10 and 10 against 14, so that it leaves 2 of the
        // frame visible above and below when it is centred in it.
        Single(425, 8, frameH - 4, "Progress-bar fill", "scaled quad", [](cCanvas& canvas, const cRectF& r) {
            canvas.FillRect(r.x0, r.y0, r.x1, r.y1, cPaint::Vertical(kValue, kLit, r.y0, r.y1));
        });
        Single(
            426, 12, 12, "Level-meter background", "nine-patch without inner sprite",
            [](cCanvas& canvas, const cRectF& r) { DrawPanel(canvas, r, 3.0f, cColour::FromARGB(0xff0c0c0c), kEdge); });
        {
            const int w = P(31, 40), h = P(8, 10), led = P(6, 8);
            const cRectI housing{0, 0, w, h};
            // Turns a fraction of the housing's width into a 4 by 4 rectangle about the LED's
            // centre. For 31 by 8, a quarter is 7.75 and rounds to 8, giving (6, 2)-(10, 6); three
            // quarters is 23.25 and rounds to 23, giving (21, 2)-(25, 6).
            auto ledMarker = [w, h](float fraction) {
                const int cx = int(std::lround(w * fraction));
                return cRectI{cx - 2, h / 2 - 2, cx + 2, h / 2 + 2};
            };
            Group(w, h,
                  {{427, housing, "Clip-LED housing above level meters", "quad"},
                   {428, ledMarker(0.25f), "Marker: left clip LED centre inside 427", "marker: never drawn"},
                   {429, ledMarker(0.75f), "Marker: right clip LED centre inside 427", "marker: never drawn"}},
                  [housing](cCanvas& canvas, const cPlace& place) {
                      DrawPanel(canvas, Map(place, housing), place.S(2), cColour::FromARGB(0xff101010), kEdge);
                  });
            // The lit LED is larger than its marker, 6 or 8 against 4, because the marker gives
            // the centre and not the size.
            Single(430, led, led, "Clip LED, lit", "quad over the LED rectangle",
                   [](cCanvas& canvas, const cRectF& r) { DrawLed(canvas, r, true, cColour::FromARGB(0xffff3020)); });
        }
        Single(431, P(24, 32), P(160, 220), "Slider track", "natural size", [](cCanvas& canvas, const cRectF& r) {
            const float cx = r.CentreX();
            for (int i = 0; i <= 10; ++i)
            {
                // Eleven marks between 8 from the top and 8 from the bottom: on a 160 high track
                // they stand 14.4 apart, from 8 to 152. Short lines at both sides leave the middle
                // free for the slot.
                const float y = r.y0 + 8 + i * (r.Height() - 16) / 10.0f;
                canvas.FillRect(r.x0 + 2, y - 0.5f, r.x0 + 6, y + 0.5f, kEdge);
                canvas.FillRect(r.x1 - 6, y - 0.5f, r.x1 - 2, y + 0.5f, kEdge);
            }
            canvas.FillRoundRect(cx - 2.5f, r.y0 + 4, cx + 2.5f, r.y1 - 4, 2.5f, kBlack);
        });
        Single(432, P(40, 54), P(20, 28), "Slider thumb", "natural size, centred on the value",
               [](cCanvas& canvas, const cRectF& r) {
                   // Drawn one pixel inside the sprite, which leaves a narrow ring for the shadow.
                   // The shadow takes the same rectangle as the face and has to come first.
                   DrawShadow(canvas, r.Inset(1), 3.0f);
                   DrawButtonFace(canvas, r.Inset(1), 3.0f, false);
                   canvas.FillRect(r.x0 + 3, r.CentreY() - 1, r.x1 - 3, r.CentreY() + 1, kValue);
               });
        Single(433, P(12, 16), P(20, 28), "Slider glow beside the thumb", "quad, mirrored on the left; tinted",
               [](cCanvas& canvas, const cRectF& r) {
                   // Starts as a solid white paint and then gets a transparent end colour and an
                   // axis, because the only ready-made blend, cPaint::Vertical, runs downwards and
                   // this one has to run sideways.
                   cPaint fade(kWhite);
                   fade.to = kWhite.WithAlpha(0.0f);
                   // The axis runs from the left to the right edge, and its two y values are equal
                   // so that the blend does not change along a column. It is opaque next to the
                   // thumb and clear at the far end.
                   fade.x0 = r.x0, fade.x1 = r.x1, fade.y0 = fade.y1 = r.y0;
                   canvas.FillRoundRect(r.x0, r.y0, r.x1, r.y1, 3.0f, fade);
               });
    }

    // The toolbar buttons of the piano roll and the song roll stand edge to
    // edge across the bottom bar: flat bevelled cells, stretched across by
    // their middle column at their own height.
    void AddRollToolbar()
    {
        // Normal and pressed are equal in size and differ in the lit flag alone. The face is inset
        // by one pixel, so buttons standing edge to edge show a narrow gap between them.
        const int width = P(24, 32), height = P(44, 60);
        const char* drawing = "three-patch across without inner sprite, natural height (alignment 19)";
        Single(240, width, height, "Roll toolbar button, normal (CreateRollButton's skin)", drawing,
               [](cCanvas& canvas, const cRectF& r) { DrawButtonFace(canvas, r.Inset(1), 2.0f, false); });
        Single(241, width, height, "Roll toolbar button, pressed and lit (CreateRollButton's second image)", drawing,
               [](cCanvas& canvas, const cRectF& r) { DrawButtonFace(canvas, r.Inset(1), 2.0f, true); });
    }

    // The status bar, its song-position screen, the main menu with its
    // instrument grid and the on-screen keyboard's done key.
    void AddStatusBarAndMenus()
    {
        using namespace MainScreenArt;
        namespace S = MainScreenSprite;
        // The program takes the bar's height from this sprite, so P(30, 40) is a layout value:
        // changing it resizes the status bar, not just its picture.
        Single(S::kStatusBarBackground, 16, P(30, 40), "Status-bar background; its height is the bar's",
               "three-patch across", DrawStatusBarBackground);
        Single(S::kStatusButtonLit, 16, 16, "Status-bar button, lit background", "nine-patch without inner sprite",
               DrawLitButton);
        const int icon = P(20, 26);
        struct cGlyphDef
        {
            int index;
            eGlyph glyph;
            const char* role;
        };
        // These glyphs are painted white and get their colour when drawn. The transport glyphs in
        // the next table carry their own colour instead, so a glyph moved from one table to the
        // other changes how it has to be drawn.
        const cGlyphDef tinted[] = {
            {S::kBack, eGlyph::Back, "Status-bar back icon"},
            {S::kMenu, eGlyph::Menu, "Status-bar menu icon"},
            {S::kSong, eGlyph::Song, "Main-menu SONG icon"},
            {S::kManage, eGlyph::Manage, "Main-menu MANAGE icon"},
            {S::kKeyboardDone, eGlyph::Done, "On-screen keyboard done-key icon"},
            {S::kPropertiesDone, eGlyph::Done, "Instrument properties dialogue: OK icon"},
        };
        for (const cGlyphDef& def : tinted)
        {
            const eGlyph glyph = def.glyph;
            Single(def.index, icon, icon, def.role, "natural size, centred; tinted: white art",
                   [glyph](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, glyph, kWhite); });
        }
        // The transport keeps its colours: square, triangle and dot differ at a glance.
        const cGlyphDef transport[] = {
            {S::kStop, eGlyph::Stop, "Transport stop icon (grey square)"},
            {S::kPlay, eGlyph::Play, "Transport play icon (green triangle)"},
            {S::kRecord, eGlyph::Record, "Transport record icon (red dot)"},
        };
        for (const cGlyphDef& def : transport)
        {
            const eGlyph glyph = def.glyph;
            Single(def.index, icon, icon, def.role, "natural size, centred",
                   [glyph](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, glyph, TransportColour(glyph)); });
        }
        // The tools' icons sit under their labels and values, smaller.
        const int tool = P(14, 18);
        Single(S::kClick, tool, tool, "CLICK icon, unlit", "natural size, below the label; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, eGlyph::Click, kWhite); });
        // The tempo and the quantize setting are written over the middle of
        // these two: their glyphs stand at the ends, the middle stays clear.
        const int flanked = P(50, 64), end = P(10, 13);
        const cGlyphDef flanking[] = {
            {S::kTempo, eGlyph::Tempo, "BPM icon, drawn at alpha 128 either side of the tempo"},
            {S::kQuantize, eGlyph::Quantize, "QUANTIZE icon, drawn at alpha 128 either side of its setting"},
        };
        for (const cGlyphDef& def : flanking)
        {
            const eGlyph glyph = def.glyph;
            // The sprite is as high as the other tool icons, so the row keeps one height. Both end
            // and the glyph are captured by value for the later call.
            Single(def.index, flanked, tool, def.role, "natural size, centred on the value; tinted: white art",
                   [glyph, end](cCanvas& canvas, const cRectF& r) {
                       DrawGlyph(canvas, {r.x0, r.y0, r.x0 + float(end), r.y1}, glyph, kWhite);
                       DrawGlyph(canvas, {r.x1 - float(end), r.y0, r.x1, r.y1}, glyph, kWhite);
                   });
        }
        Single(S::kClickAlways, tool, tool, "CLICK lit: clicking always", "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, eGlyph::Click, kValue); });
        Single(S::kClickWhileRecording, tool, tool, "CLICK lit: clicking while recording", "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) {
                   DrawGlyph(canvas, r, eGlyph::Click, kValue);
                   // The small dot in the record colour sets this apart from clicking always. Its
                   // centre is 0.18 of the size from the right and bottom edges and its radius
                   // 0.16, so it just fits: on a 14 pixel icon 11.48 + 2.24 = 13.72.
                   canvas.FillCircle(r.x1 - r.Width() * 0.18f, r.y1 - r.Height() * 0.18f, r.Width() * 0.16f,
                                     TransportColour(eGlyph::Record));
               });
        Single(S::kPropertiesCheck, 16, 16, "Instrument properties dialogue: checked type row",
               "flat fill, stretched over the row", ProjectPageArt::DrawCheckBackground);
        const int mark = P(12, 16);
        Single(S::kRecordingIndicator, mark, mark, "Recording indicator on the record button", "natural size, blinking",
               [](cCanvas& canvas, const cRectF& r) { DrawRecordIndicator(canvas, r, false); });
        Single(S::kErasingIndicator, mark, mark, "Erasing indicator on the record button", "natural size, blinking",
               [](cCanvas& canvas, const cRectF& r) { DrawRecordIndicator(canvas, r, true); });
        {
            // The border is 3, which leaves (3, 3)-(21, 21) of the 24 wide square as the stretch
            // area.
            const int side = 24, inset = 3;
            const cRectI rect{0, 0, side, side};
            Group(side, side,
                  {{S::kScreenFrame, rect, "Song-position screen frame", "nine-patch with inner sprite"},
                   {S::kScreenFrameInner, rect.Inset(inset, inset, inset, inset), "Song-position screen frame, inner",
                    "stretch area of the frame"}},
                  [rect](cCanvas& canvas, const cPlace& place) {
                      DrawScreenFrame(canvas, Map(place, rect).Inset(place.S(1)), place.S(4));
                  });
        }
        const int loopW = P(14, 18), loopH = P(6, 8);
        Single(S::kLoop, loopW, loopH, "Song-position screen loop icon", "natural size; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, eGlyph::Loop, kWhite); });
        Single(S::kScreenSecondIcon, loopW, loopH, "Song-position screen second icon (only laid out)",
               "natural size; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, eGlyph::Clock, kWhite); });
        {
            // A border of 12 leaves (12, 12)-(28, 28) as the stretch area. It is twice the corner
            // radius of 6, so the round corners are not stretched.
            const int side = 40, inset = 12;
            const cRectI rect{0, 0, side, side};
            Group(
                side, side,
                {{S::kMenuBackground, rect, "Main-menu background", "nine-patch with inner sprite"},
                 {S::kMenuBackgroundInner, rect.Inset(inset, inset, inset, inset), "Main-menu background, inner",
                  "stretch area of the background"}},
                [rect](cCanvas& canvas, const cPlace& place) { DrawMenuPanel(canvas, Map(place, rect), place.S(6)); });
        }
        // The rows, the cell, its highlight and the level bar take their height from this one
        // value, because they are laid over each other. The cell sprite's height is what the
        // program uses for the grid's cells.
        const int cellH = P(36, 48);
        Single(S::kGridRow0, 16, cellH, "Instrument-grid background, first row", "three-patch across", DrawGridRow);
        Single(S::kGridRow1, 16, cellH, "Instrument-grid background, second row", "three-patch across", DrawGridRow);
        Single(S::kGridCell, 16, cellH, "Instrument-grid cell; its height is the cell height",
               "nine-patch without inner sprite", DrawGridCell);
        Single(S::kGridCellHighlight, 16, cellH, "Instrument-grid cell highlight", "nine-patch without inner sprite",
               DrawCellHighlight);
        // Four lower than the cell, 32 against 36 and 44 against 48, so the bar does not touch the
        // cell's edges.
        Single(S::kGridLevelBar, P(5, 6), cellH - 4, "Instrument-grid level bar", "filled from the bottom to the level",
               DrawLevelBar);
        AddNavButton();
    }

    // The up/down navigation button: its background and the two arrows that
    // sit at its top and bottom edges.
    void AddNavButton()
    {
        using namespace MainScreenArt;
        namespace N = NavButtonSprite;
        // Both arrows have one size and are narrower than the background, 28 against 34 and 36
        // against 44, so they stay within its width when centred. They are separate sprites and
        // can be tinted apart from each other.
        const int arrowW = P(28, 36), arrowH = P(20, 26);
        Single(N::kBackground, P(34, 44), P(72, 96), "Up/down navigation button background", "natural size, centred",
               DrawNavBackground);
        Single(N::kUpArrow, arrowW, arrowH, "Up/down navigation button, up arrow",
               "natural size, centred on the top edge; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawNavArrow(canvas, r, true); });
        Single(N::kDownArrow, arrowW, arrowH, "Up/down navigation button, down arrow",
               "natural size, bottom on the bottom edge; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawNavArrow(canvas, r, false); });
    }

    // Each instrument package's icon in the instrument grid and in lists.
    void AddPackageIcons()
    {
        using namespace MainScreenArt;
        // Pairs the two indices of one instrument package with the glyph they share, so its icon
        // looks alike in the grid and in lists. A new package needs one row here.
        struct cPackageIcon
        {
            int grid;
            int list;
            eGlyph glyph;
            const char* gridRole;
            const char* listRole;
        };
        const cPackageIcon icons[] = {
            {InstrumentIcons::kMixerGrid, InstrumentIcons::kMixerList, eGlyph::Mixer, "Mixer package, grid icon",
             "Mixer package, list icon"},
            {InstrumentIcons::kSynthGrid, InstrumentIcons::kSynthList, eGlyph::Synth, "Synthesizer package, grid icon",
             "Synthesizer package, list icon"},
            {InstrumentIcons::kPadsGrid, InstrumentIcons::kPadsList, eGlyph::Pads, "Pad package, grid icon",
             "Pad package, list icon"},
        };
        for (const cPackageIcon& def : icons)
        {
            const eGlyph glyph = def.glyph;
            Single(def.grid, P(24, 32), P(24, 32), def.gridRole, "natural size, centred",
                   [glyph](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, glyph, kValue); });
            // The list icon is larger, 32 against 24, and its glyph is inset by 2 pixels, so it is
            // drawn 28 wide and keeps a clear edge. The grid icon fills its sprite.
            Single(def.list, P(32, 44), P(32, 44), def.listRole, "natural size, centred",
                   [glyph](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r.Inset(2.0f), glyph, kValue); });
        }
    }

    // The sample editor's buttons, bars, box, handles and scroll-mode icon.
    void AddSampleEditor()
    {
        using namespace SampleEditorArt;
        namespace S = SampleEditorSprite;
        // Shared by the two button looks. They also share one size, so pressing a button or
        // opening its menu does not shift it.
        const char* patched = "three-patch across without inner sprite, height scaled (alignment 0x23)";
        Single(S::kButton, P(24, 32), P(40, 52), "Sample-editor button and menu, normal", patched,
               [](cCanvas& canvas, const cRectF& r) { DrawButton(canvas, r, false); });
        Single(S::kButtonPressed, P(24, 32), P(40, 52), "Sample-editor button and menu, pressed, lit or open", patched,
               [](cCanvas& canvas, const cRectF& r) { DrawButton(canvas, r, true); });
        // The sizes here are part of the editor's layout: this height is the bar's, the ruler's
        // height is its strip's, and the amplitude box sets the top strip and the column beside
        // the waveform. Changing one moves the areas next to it.
        Single(S::kBottomBar, 16, P(44, 60), "Sample-editor bottom bar; its height is the bar's",
               "three-patch across without inner sprite", DrawBottomBar);
        Single(S::kRuler, 16, P(20, 26), "Sample-editor ruler strip; its height is the strip's",
               "quad stretched over the ruler", DrawRuler);
        Single(S::kAmplitudeBox, P(44, 60), P(32, 44),
               "Sample-editor amplitude box; its size sets the top strip and amplitude column",
               "three-patch down without inner sprite", DrawAmplitudeBox);
        Single(S::kStartHandle, P(20, 28), P(30, 40), "Sample-editor selection start handle",
               "quad at natural size; faded by alpha",
               [](cCanvas& canvas, const cRectF& r) { DrawHandle(canvas, r, true); });
        Single(S::kEndHandle, P(20, 28), P(30, 40), "Sample-editor selection end handle",
               "quad at natural size; faded by alpha",
               [](cCanvas& canvas, const cRectF& r) { DrawHandle(canvas, r, false); });
        Single(S::kScrollMode, P(20, 26), P(20, 26), "Sample-editor scroll-mode icon",
               "natural size, centred; tinted: white art", DrawScrollModeIcon);
    }

    // The sampler's Resample and Sample tabs: backgrounds, "REC" icon and
    // the capture meter.
    void AddSamplerPanels()
    {
        using namespace SamplerPanelArt;
        namespace S = SamplerPanelSprite;
        // Saves repeating the geometry for two backgrounds. It is called only inside this method,
        // so capturing by reference is fine; the painter it creates copies the rectangle and the
        // plain function pointer.
        auto ninePatch = [&](int index, int inner, const char* role, const char* innerRole,
                             void (*art)(cCanvas&, const cRectF&, float)) {
            // A border of 12 on a square of 48 leaves (12, 12)-(36, 36) to stretch. The drawing
            // functions must keep corners and edge lines within these 12, or they would be smeared
            // on a large tab.
            const int side = 48, margin = 12;
            const cRectI rect{0, 0, side, side};
            Group(side, side,
                  {{index, rect, role, "nine-patch with inner sprite"},
                   {inner, rect.Inset(margin, margin, margin, margin), innerRole, "stretch area of the nine-patch"}},
                  [rect, art](cCanvas& canvas, const cPlace& place) { art(canvas, Map(place, rect), place.S(1)); });
        };
        ninePatch(S::kBackground, S::kBackgroundInner, "Sampler Resample and Sample tab background",
                  "Sampler tab background, inner", DrawBackground);
        ninePatch(S::kShadowRect, S::kShadowRectInner, "Sampler tab status area, sunk",
                  "Sampler tab status area, inner", DrawShadowRect);
        const int icon = P(24, 32);
        Single(S::kRecordIcon, icon, icon, "Sampler \"REC\" icon", "natural size, beside the label", DrawRecordIcon);
        Single(S::kMeterStrip, P(512, 640), P(8, 10), "Sampler capture meter segment strip",
               "first length pixels from the left; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawMeterStrip(canvas, r, 1.0f); });
        Single(S::kMeterFrame, P(16, 22), P(12, 14), "Sampler capture meter frame", "three-patch across",
               DrawMeterFrame);
    }

    // The sampler page's stop, play and loop buttons.
    void AddSamplerTransport()
    {
        using namespace SamplerArt;
        namespace S = SamplerSprite;
        // As tall as the tab row beside them.
        const int width = P(40, 56), height = P(32, 44);
        // The heights 32 and 44 are those of the tab strip, sprite 445, and have to change with
        // it. Normal and pressed share one size, so the overlap with the neighbours is the same in
        // both states.
        Single(S::kTransportButton, width, height, "Sampler transport button, normal",
               "natural size; neighbours overlap by one pixel",
               [](cCanvas& canvas, const cRectF& r) { DrawTransportButton(canvas, r, false); });
        Single(S::kTransportButtonPressed, width, height, "Sampler transport button, pressed or lit",
               "natural size; neighbours overlap by one pixel",
               [](cCanvas& canvas, const cRectF& r) { DrawTransportButton(canvas, r, true); });
        const int icon = P(22, 30);
        Single(S::kStopIcon, icon, icon, "Sampler transport stop icon", "natural size, centred; tinted: white art",
               DrawStopIcon);
        Single(S::kPlayIcon, icon, icon, "Sampler transport play icon", "natural size, centred; tinted: white art",
               DrawPlayIcon);
        Single(S::kLoopIcon, icon, icon, "Sampler transport loop icon", "natural size, centred; tinted: white art",
               DrawLoopIcon);
    }

    // The mixdown button's icon and the output formats' icons.
    // The project page's button icons above their labels and its panel.
    void AddProjectPage()
    {
        using ProjectPageArt::eIcon;
        namespace S = ProjectPageSprite;
        // The eIcon named here is the project page's own set, brought in by the using declaration
        // above, which hides the general eIcon for this method. That is also why DrawIcon is
        // called with its namespace.
        struct cIconDef
        {
            int index;
            eIcon icon;
            const char* role;
        };
        const cIconDef icons[] = {
            {S::kSave, eIcon::Save, "Project page: \"Save\" icon"},
            {S::kSaveAs, eIcon::SaveAs, "Project page: \"Save As...\" icon"},
            {S::kNew, eIcon::New, "Project page: \"New\" icon"},
            {S::kExport, eIcon::Export, "Project page: \"Export QPK\" icon"},
            {S::kLoad, eIcon::Load, "Project page: \"Load\" icon"},
            {S::kShare, eIcon::Share, "Project page: \"Share\" icon (button hidden)"},
            {S::kEmail, eIcon::Email, "Project page: \"Email File\" icon (button hidden)"},
        };
        // 15 or 22 pixels, smaller than the usual icons, because the label has to fit below it on
        // a button of standard height. The Mixdown dialogue's button uses the same size.
        const int icon = IconOverLabel();
        for (const cIconDef& def : icons)
        {
            const eIcon kind = def.icon;
            Single(def.index, icon, icon, def.role, "natural size, above the label",
                   [kind](cCanvas& canvas, const cRectF& r) { ProjectPageArt::DrawIcon(canvas, r, kind); });
        }
        // Drawn by the same function and at the same size as the icon in AddMixdown, under another
        // index, so a change to that drawing shows in both places.
        Single(S::kMixdown, icon, icon, "Project page: \"Mixdown\" icon", "natural size, above the label",
               MixdownArt::DrawMixdownIcon);
        const int side = 64, inner = 16;
        const cRectI rect{0, 0, side, side};
        Group(side, side,
              {{S::kPanel, rect, "Project page background", "nine-patch with inner sprite"},
               {S::kPanelInner, rect.Inset(inner, inner, inner, inner), "Project page background, inner",
                "stretch area of the background"}},
              [rect](cCanvas& canvas, const cPlace& place) {
                  const cRectF r = Map(place, rect);
                  // Same construction and numbers as the setup screen's background: a dark ground
                  // over the whole square, then a light face 4 in with radius 6, inside a border
                  // of 16. The two pages look alike as long as both are changed together.
                  canvas.FillRect(r.x0, r.y0, r.x1, r.y1, kDarker);
                  DrawPanel(canvas, r.Inset(place.S(4)), place.S(6), cColour::FromARGB(0xffc8c8c8),
                            cColour::FromARGB(0xff7a7a7a));
              });
    }

    void AddMixdown()
    {
        using namespace MixdownArt;
        namespace M = MixdownSprite;
        // Draws the picture that the project page also uses for its Mixdown button. The three
        // format icons that follow are larger, 32 or 44, since they stand alone in the file
        // browser's rows without a label under them.
        Single(M::kMixdown, IconOverLabel(), IconOverLabel(), "Mixdown dialogue: icon of the \"Mixdown\" button",
               "natural size, above the label", DrawMixdownIcon);
        Single(M::kFormatWav, P(32, 44), P(32, 44), "Mixdown output icon in the file browser: WAV",
               "natural size, centred", DrawWavIcon);
        Single(M::kFormatOgg, P(32, 44), P(32, 44), "Mixdown output icon in the file browser: Ogg Vorbis",
               "natural size, centred", DrawOggIcon);
        Single(M::kFormatZip, P(32, 44), P(32, 44), "Mixdown output icon in the file browser: zipped WAVs",
               "natural size, centred", DrawZipIcon);
    }

    // The pasteboard page: its two button icons, the plate under "Audition",
    // the rows' frame, the installed application's box and two markers.
    void AddPasteboard()
    {
        using namespace PasteboardArt;
        namespace B = PasteboardSprite;
        Single(B::kPasteIcon, P(24, 32), P(24, 32), "Pasteboard: icon of the \"Paste\" button",
               "natural size, beside the label", DrawPasteIcon);
        Single(B::kAuditionIcon, P(24, 32), P(24, 32), "Pasteboard: icon of the \"Audition\" toggle",
               "natural size, beside the label", DrawAuditionIcon);
        Single(B::kUnderAudition, P(40, 56), P(8, 10), "Pasteboard: image centred under \"Audition\"",
               "quad at natural size", DrawUnderAudition);
        // Small sprites with no inner sprite are stretched by their middle, so the frame has to be
        // symmetric and its corners must fit into half of 8 pixels. The same holds for the 12
        // pixel box after it.
        Single(B::kRowFrame, 8, 8, "Pasteboard: frame of a clip's row", "nine-patch without inner sprite",
               DrawRowFrame);
        Single(B::kHighlightBox, 12, 12, "Pasteboard: box behind an installed application",
               "nine-patch without inner sprite", DrawHighlightBox);
        // The two markers have one size, so a row that shows both can put the second directly left
        // of the first.
        Single(B::kAppMarkerA, P(16, 22), P(16, 22), "Pasteboard: first application marker (flag bit 1)",
               "natural size at the row's right end", DrawMarkerA);
        Single(B::kAppMarkerB, P(16, 22), P(16, 22), "Pasteboard: second application marker (flag bit 2)",
               "natural size left of the first", DrawMarkerB);
    }

    // The mixing desk, its chain editor and the effect chooser.
    void AddMixingDesk()
    {
        using namespace MixingDeskArt;
        namespace D = MixingDeskSprite;
        const char* nine = "nine-patch without inner sprite";
        const char* white = "natural size, centred; tinted: white art";
        // The widths of the cheeks and of the input strip are read by the desk for its columns.
        // With P(88, 110) a wider strip means fewer inputs side by side, so these are layout
        // values and not just art sizes.
        Single(D::kCheek, P(44, 56), P(44, 56), "Mixing desk: side cheek; its width is the cheeks' width", nine,
               DrawCheek);
        Single(D::kStrip, P(88, 110), 32, "Mixing desk: input strip background; its width sets the strip columns", nine,
               DrawStrip);
        Single(D::kMasterStrip, P(24, 32), 32, "Mixing desk: the master's strip skin", nine, DrawMasterStrip);
        // The three chain states must have consecutive indices starting at kFxNone, in the order
        // none, all off, some on. The same number is handed to the painter, so index, text and
        // picture rely on this order.
        for (int state = 0; state < 3; ++state)
            Single(D::kFxNone + state, P(20, 26), P(20, 26),
                   state == 0   ? "Mixing desk: insert chain state, no effect"
                   : state == 1 ? "Mixing desk: insert chain state, every effect off"
                                : "Mixing desk: insert chain state, some effect on",
                   "natural size, centred",
                   [state](cCanvas& canvas, const cRectF& r) { DrawFxState(canvas, r, state); });
        Single(D::kMute, P(36, 44), P(20, 26), "Mixing desk: mute button", white, DrawMute);
        Single(D::kSolo, P(36, 44), P(20, 26), "Mixing desk: solo button", white, DrawSolo);
        Single(D::kFaderTrack, P(16, 20), P(140, 180), "Mixing desk: fader track", "natural size", DrawFaderTrack);
        Single(D::kFaderThumb, P(36, 44), P(18, 22), "Mixing desk: fader thumb", "natural size, centred on the value",
               DrawFaderThumb);
        // Has the height of the fader thumb, 18 or 22, so the glow fits beside it. If the thumb's
        // height changes, this one has to follow.
        Single(D::kFaderGlow, 12, P(18, 22), "Mixing desk: glow beside a held fader thumb",
               "stretched beside the thumb; tinted: white art", DrawFaderGlow);
        Single(D::kSlotButton, P(40, 52), P(40, 52), "Chain editor: node button; its height is the strip buttons'",
               nine, [](cCanvas& canvas, const cRectF& r) { DrawSlotButton(canvas, r, false); });
        Single(D::kSlotButtonLit, P(40, 52), P(40, 52), "Chain editor: node button, held or selected", nine,
               [](cCanvas& canvas, const cRectF& r) { DrawSlotButton(canvas, r, true); });
        // Eight pixels and more smaller than the node buttons, as it sits in the gap between two
        // of them and not in a cell of its own.
        Single(D::kConnector, 12, 12, "Chain editor: arrow between two nodes", "natural size, centred in the gap",
               DrawConnector);
        Single(D::kInsertMarker, 4, P(44, 56), "Chain editor: where a dragged node lands",
               "natural size, centred 8 px left of the target", DrawInsertMarker);
        Single(D::kEmptySlot, P(40, 52), P(40, 52), "Chain editor: icon of an empty slot",
               "natural size at the cell's corner; tinted: white art", DrawEmptySlot);
        Single(D::kNodeStrip, 16, 16, "Chain editor: node strip background", "stretched over the strip", DrawNodeStrip);
        Single(D::kHighlight, 16, 16, "Effect chooser: the selected row", nine, DrawHighlight);
        Single(D::kChainIcon, P(32, 44), P(32, 44), "File browser: effect chain file (\"qfx\")",
               "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) { DrawIcon(canvas, r, eIcon::Chain, kLabel); });
        Single(D::kNoneIcon, P(32, 44), P(32, 44), "Effect chooser: the \"None\" row", "natural size, centred",
               DrawNoneIcon);
        // An unnamed type is enough because the table is used once, by the loop below. That loop
        // copies the icon into the painter, since the table is gone when the painter runs.
        const struct
        {
            int index;
            eIcon icon;
            const char* role;
        } buttons[] = {{D::kOkIcon, eIcon::Check, "Effect chooser: \"OK\" button icon"},
                       {D::kLoadIcon, eIcon::Import, "Effect chooser: \"Load Chain\" button icon"},
                       {D::kSaveIcon, eIcon::Export, "Effect chooser: \"Save Chain\" button icon"}};
        for (const auto& button : buttons)
            Single(button.index, P(20, 26), P(20, 26), button.role, "natural size, beside the label",
                   [icon = button.icon](cCanvas& canvas, const cRectF& r) { DrawIcon(canvas, r, icon, kLabel); });
    }

    // The sampler's Effects tab: strip, end cheeks, process icon and the
    // meter's clip LEDs (the housing's two markers place the LEDs).
    void AddSamplerEffects()
    {
        using namespace SamplerEffectsArt;
        namespace E = SamplerEffectsSprite;
        Single(E::kStrip, 24, 24, "Sampler effects: control strip background", "nine-patch without inner sprite",
               DrawStrip);
        Single(E::kCheek, P(48, 60), P(48, 60), "Sampler effects: end cheek; its width is the cheeks' width",
               "three-patch down without inner sprite", DrawCheek);
        Single(E::kProcessIcon, P(40, 52), P(24, 32), "Sampler effects: icon of the process button",
               "natural size, left of the (empty) label", DrawProcessIcon);
        const int width = P(20, 26), height = P(12, 16), led = P(8, 10);
        // Whole-number halves centre the LEDs. For 20 by 12 with an LED of 8, top is 2, half is 10
        // and left is 1, so the markers are (1, 2)-(9, 10) and (11, 2)-(19, 10).
        const int top = (height - led) / 2, half = width / 2;
        // Each LED is centred in its own half of the housing. Unlike the small markers of sprite
        // 427, these rectangles have the LED's full size, so the lit sprite covers its marker
        // exactly.
        const int left = (half - led) / 2, right = half + (half - led) / 2;
        Group(width, height,
              {{E::kMeterHousing,
                {0, 0, width, height},
                "Sampler effects: clip LED housing; its width is the meter's",
                "natural size above the meter"},
               {E::kClipMarkerLeft,
                {left, top, left + led, top + led},
                "Sampler effects: left clip LED's place",
                "marker inside the housing: layout only"},
               {E::kClipMarkerRight,
                {right, top, right + led, top + led},
                "Sampler effects: right clip LED's place",
                "marker inside the housing: layout only"}},
              [width, height](cCanvas& canvas, const cPlace& place) {
                  DrawMeterHousing(canvas, Map(place, cRectI{0, 0, width, height}));
              });
        Single(E::kClipLed, led, led, "Sampler effects: clip LED, lit", "natural size over its marker", DrawClipLed);
        // The height is made from the pitch, 21 * 10 = 210 or 21 * 12 = 252, because the program
        // gets the pitch back by dividing the height by 21. A height that is no multiple of 21
        // would let the segments drift from the levels.
        const int pitch = P(10, 12);
        Single(E::kMeterStrip, P(6, 8), 21 * pitch, "Sampler effects: meter segment strip, 21 segments",
               "first length pixels from the top; its height over 21 is the pitch; tinted: white art",
               [pitch](cCanvas& canvas, const cRectF& r) { DrawMeterStrip(canvas, r, 21, float(pitch)); });
    }

    // The piano roll's handles, ruler, repeat region and the icons of its own tools.
    void AddPianoRoll()
    {
        using namespace PianoRollArt;
        namespace R = PianoRollSprite;
        // The three handles share a size and a drawing text and differ in the kind passed to
        // DrawHandle, which the painter copies out of this local table.
        const struct
        {
            int index;
            eHandle handle;
            const char* role;
        } handles[] = {{R::kMoveHandle, eHandle::kMove, "Piano-roll move handle"},
                       {R::kLengthHandle, eHandle::kLength, "Piano-roll length handle"},
                       {R::kValueHandle, eHandle::kValue, "Piano-roll value handle"}};
        for (const auto& h : handles)
            Single(h.index, P(24, 32), P(24, 32), h.role, "quad at natural size, kept inside the edit area",
                   [handle = h.handle](cCanvas& canvas, const cRectF& r) { DrawHandle(canvas, r, handle); });
        // The scroll-mode icon and the ruler are drawn by the sample editor's functions, so a
        // change to those drawings alters both editors. The ruler's size is set apart, 24 high
        // here against 20 there.
        Single(R::kScrollModeIcon, P(20, 26), P(20, 26), "Piano-roll scroll-mode icon",
               "natural size, centred; tinted: white art", SampleEditorArt::DrawScrollModeIcon);
        Single(R::kRuler, 8, P(24, 32), "Piano-roll ruler", "stretched across the ruler", SampleEditorArt::DrawRuler);
        Single(R::kLoopRegion, 8, P(24, 32), "Piano-roll repeat region of a shared pattern",
               "stretched from the ruler's start to the repeat length", DrawLoopRegion);
        Single(R::kQuantizeIcon, P(24, 32), P(24, 32), "Piano-roll \"Qtz\" button icon",
               "natural size, above the label", DrawQuantizeIcon);
        Single(kToolbarDoneIcon, P(24, 32), P(24, 32), "Toolbar \"Done\" icon: the piano roll and the sample editor",
               "natural size, above the label", DrawDoneIcon);
    }

    // The pad editor's skin. Backgrounds, pads and outlines nine-patch
    // without inner sprites, so they are small and symmetric; the pads grow
    // to their cells from their own size.
    void AddPadEditor()
    {
        using namespace PadEditorArt;
        namespace S = TriggerPadSprite;
        const char* nine = "nine-patch without inner sprite";
        Single(S::kEditorBackground, 24, 24, "Pad editor background", nine, DrawEditorBackground);
        Single(S::kPanelFrame, 32, 32, "Pad editor control-panel frame", nine, DrawPanelFrame);
        Single(S::kPadOutline, 12, 12, "Pad outline while the EDIT tab is on",
               "nine-patch, no centre; tinted: white art", DrawPadOutline);
        Single(S::kPanelBackground, 24, 24, "Pad editor panel background", nine, DrawPanelBackground);
        Single(S::kBusPanelBackground, 24, 24, "Pad output-bus panel background",
               "nine-patch without inner sprite; tinted by bus: white art", DrawBusPanelBackground);
        // The pad and its three glows use this one side, so a glow laid over a pad stretches in
        // the same way and covers it.
        const int pad = P(40, 52);
        Single(S::kPad, pad, pad, "Pad, unlit; pad-button face",
               "nine-patch grown from its own size (snap 0.2 of it); tinted by bus: light art", DrawPad);
        // Needs three consecutive indices from kPadLitBus1 on, in bus order. The loop counts from
        // 0 while the texts count from 1, so bus 0 is the one called bus 1.
        for (int bus = 0; bus < 3; ++bus)
        {
            static const char* const roles[] = {"Pad glow, bus 1", "Pad glow, bus 2", "Pad glow, bus 3"};
            Single(S::kPadLitBus1 + bus, pad, pad, roles[bus], "as the pad; faded by alpha",
                   [bus](cCanvas& canvas, const cRectF& r) { DrawLitPad(canvas, r, bus); });
        }
        const int icon = P(24, 32);
        Single(S::kMuteIcon, icon, icon, "Pad mute mark", "natural size, centred; tinted: white art",
               [](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, eGlyph::Mute); });
        const int button = P(32, 44);
        Single(S::kPadButton, button, button, "Pad editor button", "natural size",
               [](cCanvas& canvas, const cRectF& r) { DrawPadButton(canvas, r, false); });
        Single(S::kPadButtonLit, button, button, "Pad editor button, held", "natural size",
               [](cCanvas& canvas, const cRectF& r) { DrawPadButton(canvas, r, true); });
        Single(S::kLamp, 8, 8, "Pad editor lamp, lit", "natural size", DrawLamp);
        // The sprite's width needs a whole number, and the cast drops any fraction. The painter is
        // given the constant itself, so the constant should be whole, or the drawn column and the
        // sprite would not match.
        const int column = int(S::kLampColumnWidth);
        // At least 40, which takes effect on the phone and desktop, where the button is 32; the
        // tablet's 44 is already higher. The lamps stand 12 pixels apart in every profile, so this
        // height must not shrink with the button.
        const int backHeight = std::max(button, 40);
        // Draws the same selector with its lamp column on either side. The flag picks the index,
        // the text and the painter's side together, so the three cannot get out of step.
        for (bool left : {true, false})
            Single(left ? S::kLampBackLeft : S::kLampBackRight, button + column, backHeight,
                   left ? "Three-way selector, lamps on the left" : "Three-way selector, lamps on the right",
                   "natural size; lamps 12 pixels apart about its centre", [left](cCanvas& canvas, const cRectF& r) {
                       DrawLampBack(canvas, r, left, S::kLampColumnWidth, 12.0f);
                   });
        Single(S::kDirectionPanel, P(30, 38), P(32, 40), "Direction display beside its button", "natural size",
               DrawDirectionPanel);
        const struct
        {
            int index;
            eArrows arrows;
            const char* role;
        } arrows[] = {{S::kArrowForward, eArrows::Forward, "Direction arrow: forward"},
                      {S::kArrowReverse, eArrows::Reverse, "Direction arrow: reverse"},
                      {S::kArrowForwardReverse, eArrows::ForwardReverse, "Direction arrow: forward then reverse"},
                      {S::kArrowReverseForward, eArrows::ReverseForward, "Direction arrow: reverse then forward"}};
        for (const auto& def : arrows)
        {
            const eArrows kind = def.arrows;
            Single(def.index, P(22, 28), 10, def.role, "natural size in the display",
                   [kind](cCanvas& canvas, const cRectF& r) { DrawArrows(canvas, r, kind); });
        }
        Single(S::kRecordImage, 12, 12, "RECORD mark on its pad button", "natural size, centred", DrawRecordMark);
        Single(S::kSeparator, 16, 4, "Pad editor row separator", "three-patch across", DrawSeparator);
        Single(S::kConnectorBar, 16, 6, "Bank buttons' connector bar", "three-patch across", DrawConnectorBar);
        const int knob = P(40, 52);
        // The body is 4 pixels smaller on each side than the sprite, 32 of 40, and the last
        // argument repeats this margin. There is no separate size sprite, so the program sees the
        // margin as part of the knob.
        Single(S::kKnobBody, knob, knob, "Pad editor knob", "natural size, centred",
               [](cCanvas& canvas, const cRectF& r) { DrawKnobBody(canvas, r.Inset(4.0f), 4.0f); });
        const int spinW = P(20, 26), spinH = P(24, 32);
        Single(S::kSpinUp, spinW, spinH, "Pad spin button up", "natural size; pressed tinted grey",
               [](cCanvas& canvas, const cRectF& r) { DrawSpinButton(canvas, r, true); });
        Single(S::kSpinDown, spinW, spinH, "Pad spin button down", "natural size; pressed tinted grey",
               [](cCanvas& canvas, const cRectF& r) { DrawSpinButton(canvas, r, false); });
        // Shares its height with the up and down buttons, so the three parts stand level. Only its
        // width is stretched.
        Single(S::kSpinBox, 32, spinH, "Pad spin button value box", "three-patch across", DrawSpinBox);
        const int tab = P(20, 26);
        // The glyphs of the tabs and of the mute-mode switch are white art in one size, and each
        // gets its colour when it is drawn.
        const struct
        {
            int index;
            eGlyph glyph;
            const char* role;
        } glyphs[] = {{S::kTabHome, eGlyph::Home, "Pad tab icon: HOME"},
                      {S::kTabEdit, eGlyph::Edit, "Pad tab icon: EDIT"},
                      {S::kTabAutoBeat, eGlyph::AutoBeat, "Pad tab icon: AUTOBEAT"},
                      {S::kTabOutputs, eGlyph::Outputs, "Pad tab icon: OUTPUTS"},
                      {S::kMuteMode, eGlyph::MuteMode, "Pad mute-mode switch icon"}};
        for (const auto& def : glyphs)
        {
            const eGlyph glyph = def.glyph;
            Single(def.index, tab, tab, def.role, "natural size, centred; tinted: white art",
                   [glyph](cCanvas& canvas, const cRectF& r) { DrawGlyph(canvas, r, glyph); });
        }
    }

    // The rolls' toolbar icons sit above their labels.
    void AddRollIcons()
    {
        using RollArt::eRollGlyph;
        // One size for the icons of the piano roll, song roll and sample editor, 20 or 26. It is
        // wider than IconOverLabel because the toolbar's buttons are higher, 44 or 60.
        const int icon = P(20, 26);
        const struct
        {
            int index;
            eRollGlyph glyph;
            const char* role;
        } icons[] = {
            {kRollToolsIcon, eRollGlyph::Tools, "Roll toolbar icon: Tools"},
            {kRollHistoryIcon, eRollGlyph::History, "Roll toolbar icon: History"},
            {kRollZoomIcon, eRollGlyph::Zoom, "Roll toolbar icon: Zoom"},
            {kRollSelectIcon, eRollGlyph::Select, "Roll toolbar icon: Select"},
            {kRollDrawIcon, eRollGlyph::Draw, "Roll toolbar icon: Draw"},
            {kRollDeleteIcon, eRollGlyph::Delete, "Roll toolbar icon: Delete"},
            {kRollCopyIcon, eRollGlyph::Copy, "Roll toolbar icon: Copy"},
            {kRollMoreIcon, eRollGlyph::More, "Roll toolbar icon: More"},
            {kRollEditIcon, eRollGlyph::Edit, "Roll toolbar icon: Edit (open in the piano roll)"},
            {kToolbarTrimIcon, eRollGlyph::Trim, "Sample-editor toolbar icon: Trim"},
            {kToolbarVolumeIcon, eRollGlyph::Volume, "Sample-editor toolbar icon: Volume"},
            {kSongRollPanelIcon, eRollGlyph::Panel, "Song roll: track-header panel toggle icon"},
            {kSongRollFollowIcon, eRollGlyph::Follow, "Song roll: follow-playback toggle icon"},
            {kSongRollScrollModeIcon, eRollGlyph::ScrollMode, "Song roll: scroll-mode toggle icon"},
        };
        for (const auto& def : icons)
        {
            // The value is copied out of the table for the painter, as in the other icon loops;
            // def refers to a local array that ends with this method.
            const eRollGlyph glyph = def.glyph;
            Single(def.index, icon, icon, def.role, "natural size, above the label; white art",
                   [glyph](cCanvas& canvas, const cRectF& r) { RollArt::DrawRollGlyph(canvas, r, glyph, kWhite); });
        }
    }

    // The song roll's header icons, backgrounds, loop region and drag handles.
    void AddSongRoll()
    {
        using RollArt::eRollGlyph;
        // Smaller than the toolbar's icons, 14 against 20, because these marks stand in the track
        // headers.
        const int mark = P(14, 18);
        const struct
        {
            int index;
            eRollGlyph glyph;
            const char* role;
        } marks[] = {
            {kSongRollMuteIcon, eRollGlyph::Mute, "Song roll header: muted track (orange speaker, crossed)"},
            {kSongRollSoloIcon, eRollGlyph::Solo, "Song roll header: soloed track (green speaker)"},
            {kSongRollInputIcon, eRollGlyph::Input, "Song roll header: input (record) track (red dot)"},
            {kSongRollGroupMarker, eRollGlyph::GroupMarker, "Song roll header: instrument with several tracks"},
        };
        for (const auto& def : marks)
        {
            const eRollGlyph glyph = def.glyph;
            Single(def.index, mark, mark, def.role, "natural size, centred",
                   [glyph](cCanvas& canvas, const cRectF& r) { RollArt::DrawRollGlyph(canvas, r, glyph, kWhite); });
        }
        // Its height of 44 or 60 is that of the roll toolbar buttons 240 and 241, so the buttons
        // fill the bar from top to bottom. The two have to be changed together.
        Single(kSongRollToolbarBackground, 16, P(44, 60), "Song roll toolbar background", "three-patch across",
               RollArt::DrawToolbarBackground);
        Single(kSongRollRuler, 16, P(24, 30), "Song roll ruler background; its height is the ruler's",
               "three-patch across", RollArt::DrawRulerBackground);
        Single(kSongRollLoopRegion, P(12, 16), P(6, 8), "Song roll loop region under the ruler",
               "three-patch across when wider, else natural size", RollArt::DrawLoopRegion);
        const int handle = P(32, 40);
        // The handles are alike in size, so the program can centre them on their points in the
        // same way. The kind is spelled with its namespace because only eRollGlyph is brought in
        // above.
        const struct
        {
            int index;
            RollArt::eHandle kind;
            const char* role;
        } handles[] = {
            {kSongRollMoveHandle, RollArt::eHandle::Move, "Song roll drag handle: move the selection"},
            {kSongRollResizeHandle, RollArt::eHandle::Resize, "Song roll drag handle: change the selection's length"},
            {kSongRollTrackMoveHandle, RollArt::eHandle::TrackMove, "Song roll drag handle: move across tracks"},
        };
        for (const auto& def : handles)
        {
            const RollArt::eHandle kind = def.kind;
            Single(def.index, handle, handle, def.role, "natural size, centred; faded by alpha",
                   [kind](cCanvas& canvas, const cRectF& r) { RollArt::DrawDragHandle(canvas, r, kind); });
        }
    }

    // Two round badges beside the oscillator strips: a saw for the first
    // oscillator, a square for the second.
    void AddOscillatorBadges()
    {
        // Both badges have one size and one painter, so they match in the disc, the ring and the
        // line width, and differ only in the wave.
        const int side = P(26, 34);
        auto badge = [](bool square) {
            return [square](cCanvas& canvas, const cRectF& r) {
                const float cx = r.CentreX(), cy = r.CentreY(), radius = r.Width() * 0.5f;
                // The disc ends half a pixel inside the sprite and the ring is drawn over its
                // edge, so the smoothed outline is not cut off at the sprite's border.
                canvas.FillCircle(cx, cy, radius - 0.5f, cColour::FromARGB(0xff1c1c1c));
                canvas.StrokeCircle(cx, cy, radius - 1.0f, 1.5f, kValue);
                // The wave's half width, half height and line width all follow from the radius.
                // For a side of 26 the radius is 13, giving about 7.2, 4.6 and 1.6, so the wave
                // stays well inside the ring.
                const float w = radius * 0.55f, h = radius * 0.35f, line = radius * 0.12f;
                if (square)
                {
                    // Five strokes, each starting where the last one ended: up, along the top,
                    // down through the centre, along the bottom and up again. y grows downwards,
                    // so cy + h is the low level.
                    canvas.FillLine(cx - w, cy + h, cx - w, cy - h, line, kValue);
                    canvas.FillLine(cx - w, cy - h, cx, cy - h, line, kValue);
                    canvas.FillLine(cx, cy - h, cx, cy + h, line, kValue);
                    canvas.FillLine(cx, cy + h, cx + w, cy + h, line, kValue);
                    canvas.FillLine(cx + w, cy + h, cx + w, cy - h, line, kValue);
                }
                else
                {
                    // Three strokes make two teeth: a slope up to the centre, a straight drop and
                    // a second slope. The drop lies at cx, which keeps the figure balanced in the
                    // badge.
                    canvas.FillLine(cx - w, cy + h, cx, cy - h, line, kValue);
                    canvas.FillLine(cx, cy - h, cx, cy + h, line, kValue);
                    canvas.FillLine(cx, cy + h, cx + w, cy - h, line, kValue);
                }
            };
        };
        Single(132, side, side, "Synth oscillator 1 badge", "natural size, centred in its slot", badge(false));
        Single(133, side, side, "Synth oscillator 2 badge", "natural size, centred in its slot", badge(true));
    }

    // Gives a neutral sprite to the indices from 0 to 464 that no Add method took, so looking one
    // of them up finds a rectangle. It relies on mUsed being complete and so has to run after the
    // other methods.
    void AddPlaceholders()
    {
        std::vector<cEntryDef> entries;
        for (int index = 0; index < kSolidFill; ++index)
            if (!mUsed.count(index))
                entries.push_back({index, {0, 0, 8, 8}, "Unused index", "neutral placeholder"});
        // One group of 8 by 8 holds all these entries, and they have the same rectangle, so many
        // unused indices cost the atlas a single small picture.
        Group(8, 8, std::move(entries), [](cCanvas& canvas, const cPlace& place) {
            DrawPlaceholder(canvas, Map(place, {0, 0, 8, 8}));
        });
    }

    // Picks between the two sizes in P and is read nowhere else; the phone and the desktop get the
    // same numbers.
    eProfile mProfile;
    // Belongs to the caller of BuildColourAtlas. The groups are moved into it as they are made, so
    // the manifest keeps none itself.
    cAtlasLayout& mLayout;
    // The indices added so far, filled by Group and AddSolidFill and read by AddPlaceholders. A
    // method that adds to the layout without recording here would get a placeholder beside its
    // sprite.
    std::set<int> mUsed;
};
}

// The manifest lives for this one statement. The painters left in the layout hold copies of their
// values and no pointer to the manifest, so they can still run after it is gone; a new painter
// must not capture this.
void BuildColourAtlas(eProfile profile, cAtlasLayout& layout) { cColourManifest(profile, layout).Build(); }
