#pragma once
// The caption lines under the hub (the relay's state, its rate and calls in flight) kept clear of the cards: a line
// takes its usual width where no card stands beside it, and otherwise only the room between the cards that reach
// into its band. A text too wide for its room loses its leading " · " parts first (the rate before the calls in
// flight, "RELAY" before the state), and what is then still too wide is elided where it is drawn.
#include <QString>

#include <functional>
#include <vector>

#include "topology/core/StarNode.h"

// Room kept between a caption and a card beside it.
inline constexpr double kHubCaptionClearance = 6;

// The width a caption line centred on `centerX` may take over the band [top, bottom]: `usual` where no card of
// `cards` reaches into that band (only the part of a card within [bandTop, bandBottom], where cards are drawn,
// counts), else the width centred between the nearest such cards on either side, kHubCaptionClearance clear of
// each; never negative.
double hubCaptionRoom(double centerX, double usual, double top, double bottom, const std::vector<StarNode>& cards,
                      double bandTop, double bandBottom);

// `text` shortened to `room` as `measure` (a text's drawn width) finds it: its leading " · " parts dropped one by
// one while it is too wide and parts remain.
QString hubCaptionFitted(const QString& text, double room, const std::function<double(const QString&)>& measure);
