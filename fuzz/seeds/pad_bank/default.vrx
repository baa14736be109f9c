<Root FileVersion="1.000000" Mute="0">
   <Pad0 Nam="Kick.wav" Vol="0.800000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="60926" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad0>
   <Pad1 Nam="Snare.wav" Vol="0.700000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="33509" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad1>
   <Pad2 Nam="Closed Hat.wav" Vol="0.500000" Pan="0.600000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="18277" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad2>
   <Pad3 Nam="Open Hat.wav" Vol="0.450000" Pan="0.600000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad3>
   <Pad4 Nam="Clap.wav" Vol="0.600000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="50196" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad4>
   <Pad5 Nam="Rim.wav" Vol="0.500000" Pan="0.450000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="7703" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad5>
   <Pad6 Nam="Pedal Hat.wav" Vol="0.450000" Pan="0.600000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="10838" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad6>
   <Pad7 Nam="Crash.wav" Vol="0.400000" Pan="0.400000" Tps="0" Pit="0" Bus="1" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad7>
   <Pad8 Nam="Low Tom.wav" Vol="0.650000" Pan="0.350000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad8>
   <Pad9 Nam="Mid Tom.wav" Vol="0.650000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="82250" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad9>
   <Pad10 Nam="High Tom.wav" Vol="0.650000" Pan="0.650000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="70065" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad10>
   <Pad11 Nam="Cowbell.wav" Vol="0.400000" Pan="0.550000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="67018" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad11>
   <Pad12 Nam="Shaker.wav" Vol="0.400000" Pan="0.300000" Tps="0" Pit="0" Bus="1" Grp="0" Sta="0" End="27946" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad12>
   <Pad13 Nam="Conga.wav" Vol="0.600000" Pan="0.400000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="48741" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad13>
   <Pad14 Nam="Bass Hit.wav" Vol="0.600000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad14>
   <Pad15 Nam="Chord Stab.wav" Vol="0.450000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad15>
   <Out0 Rev="0.000000" Del="0.000000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
   <Out1 Rev="0.120000" Del="0.000000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
   <Out2 Rev="0.220000" Del="0.060000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
</Root>
