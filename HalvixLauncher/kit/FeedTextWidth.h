#pragma once
// The width the flight home's bars and feed and the overlays (banner, toast) give a one-line label: its text in its
// font, rounded up, plus 5.
class KitLabel;

double feedTextWidth(const KitLabel* label);
