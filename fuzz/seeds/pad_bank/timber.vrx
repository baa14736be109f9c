<Root FileVersion="1.000000" Mute="0">
   <Pad0 Nam="Soft Kick.wav" Vol="0.850000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="54833" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad0>
   <Pad1 Nam="Brush.wav" Vol="0.650000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad1>
   <Pad2 Nam="Closed Hat.wav" Vol="0.450000" Pan="0.600000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="15231" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad2>
   <Pad3 Nam="Open Hat.wav" Vol="0.400000" Pan="0.600000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="85296" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad3>
   <Pad4 Nam="Snap.wav" Vol="0.550000" Pan="0.550000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="18586" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad4>
   <Pad5 Nam="Wood Block.wav" Vol="0.550000" Pan="0.400000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="15319" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad5>
   <Pad6 Nam="Clave.wav" Vol="0.500000" Pan="0.600000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="12273" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad6>
   <Pad7 Nam="Shaker.wav" Vol="0.400000" Pan="0.300000" Tps="0" Pit="0" Bus="1" Grp="0" Sta="0" End="37437" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad7>
   <Pad8 Nam="Frame Drum.wav" Vol="0.650000" Pan="0.450000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad8>
   <Pad9 Nam="Low Conga.wav" Vol="0.600000" Pan="0.350000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="60926" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad9>
   <Pad10 Nam="High Conga.wav" Vol="0.600000" Pan="0.650000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="48741" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad10>
   <Pad11 Nam="Tambourine.wav" Vol="0.400000" Pan="0.700000" Tps="0" Pit="0" Bus="1" Grp="0" Sta="0" End="55054" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad11>
   <Pad12 Nam="Marimba C.wav" Vol="0.550000" Pan="0.400000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad12>
   <Pad13 Nam="Marimba E.wav" Vol="0.550000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad13>
   <Pad14 Nam="Marimba G.wav" Vol="0.550000" Pan="0.600000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad14>
   <Pad15 Nam="Kalimba.wav" Vol="0.500000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad15>
   <Out0 Rev="0.050000" Del="0.000000" Enable="1" Type="LP" Cutoff="0.750000" Q="0.100000"/>
   <Out1 Rev="0.200000" Del="0.000000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
   <Out2 Rev="0.300000" Del="0.000000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
</Root>
