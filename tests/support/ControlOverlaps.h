#pragma once

#include <string>
#include <vector>

#include "base/Math.h"
#include "support/LegibilityProbe.h"

class cWidget;

// Marks every widget below the root as not yet drawn, so that after the next
// frame FindOverlappingControls sees only what that frame drew.
void MarkControlsUndrawn(cWidget* root);

// Walks the widgets below the root drawn since MarkControlsUndrawn and lists
// each pair of sibling controls whose rectangles overlap by more than a
// pixel both ways, one line per pair with each control's path of names (or
// class names) and rectangle; empty when none do. A control is one of the
// toolkit's controls (buttons, knobs, sliders, spin buttons, labels, lists,
// scroll bars, combo boxes) or any drawn widget without drawn children;
// panels and pages that hold others are not.
std::string FindOverlappingControls(cWidget* root);

// One line per drawn button whose icon reaches past the face it is drawn
// on, with the button's path and both rectangles; empty when none does.
std::string FindIconsOutsideTheirButtons(cWidget* root);

// One line per drawn button, outside the bar, whose icon lies partly over
// the bar's rectangle: the bar is drawn over it, so the icon shows cut at
// the bar's edge. Empty when none does.
std::string FindIconsAcrossEdgeOf(cWidget* root, cWidget& bar);

// The rectangles of the drawn controls that are disabled: their texts are
// dimmed on purpose, to show they take no input.
std::vector<cRect> FindDisabledControls(cWidget* root);

// One line per drawn control whose caption stands off it: the text of its
// name drawn beside it (within the text's own height) whose centre lies
// outside the control's span both across and down, as a caption under the
// gap between two controls. The texts are those the probe read of the frame.
std::string FindCaptionsOffTheirControls(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts);

// One line per two controls' captions, one over the other, closer than a
// capital's height: they read as one caption of two lines. Empty when none
// are.
std::string FindCrowdedCaptions(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts);

// One line per two captions of one row that stand at different heights:
// captions of one size, of two controls side by side laid out by one widget
// (each at most two levels below the nearest that holds both), whose
// baselines differ by more than half a pixel and less than a line. Texts are
// compared by their baselines, so that letters reaching above a capital or
// a sign standing mid-line ("+", "-") do not count. Empty when none do.
std::string FindCaptionsOutOfLine(cWidget* root, const std::vector<cLegibilityProbe::cText>& texts);
