<Root FileVersion="1.000000" Mute="0">
   <Pad0 Nam="Boom Kick.wav" Vol="0.850000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad0>
   <Pad1 Nam="Noise Snare.wav" Vol="0.700000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="73111" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad1>
   <Pad2 Nam="Tick Hat.wav" Vol="0.500000" Pan="0.650000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="7615" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad2>
   <Pad3 Nam="Sizzle Hat.wav" Vol="0.450000" Pan="0.650000" Tps="0" Pit="0" Bus="1" Grp="1" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad3>
   <Pad4 Nam="Big Clap.wav" Vol="0.650000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="80791" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad4>
   <Pad5 Nam="Zap.wav" Vol="0.500000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="76157" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad5>
   <Pad6 Nam="Laser.wav" Vol="0.450000" Pan="0.700000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad6>
   <Pad7 Nam="Riser.wav" Vol="0.400000" Pan="0.350000" Tps="0" Pit="0" Bus="1" Grp="0" Sta="0" End="72154" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad7>
   <Pad8 Nam="Synth Tom Low.wav" Vol="0.650000" Pan="0.350000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad8>
   <Pad9 Nam="Synth Tom Mid.wav" Vol="0.650000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="79204" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad9>
   <Pad10 Nam="Synth Tom High.wav" Vol="0.650000" Pan="0.650000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="67018" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad10>
   <Pad11 Nam="Blip.wav" Vol="0.450000" Pan="0.600000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="12273" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad11>
   <Pad12 Nam="Ping.wav" Vol="0.400000" Pan="0.400000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad12>
   <Pad13 Nam="Sub Drop.wav" Vol="0.700000" Pan="0.500000" Tps="0" Pit="0" Bus="0" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad13>
   <Pad14 Nam="Minor Stab.wav" Vol="0.450000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad14>
   <Pad15 Nam="Major Stab.wav" Vol="0.450000" Pan="0.500000" Tps="0" Pit="0" Bus="2" Grp="0" Sta="0" End="88200" Dir="Forward" Vrx="Trigger">
      <AmpEnv Version="1" Flags="3" A="0.000000" D="0.000000" S="1.000000" R="0.000000" Amount="1.000000" Invert="0"/>
   </Pad15>
   <Out0 Rev="0.000000" Del="0.000000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
   <Out1 Rev="0.080000" Del="0.000000" Enable="1" Type="HP" Cutoff="0.450000" Q="0.200000"/>
   <Out2 Rev="0.150000" Del="0.300000" Enable="0" Type="LP" Cutoff="0.000000" Q="0.000000"/>
</Root>
