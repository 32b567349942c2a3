#pragma once
// Times a program's first painted window on a virtual X server the way a user's eye would: from the moment the
// program is started to the first grab of the screen in which its window is mapped and drawn (not left black),
// and keeps that frame beside the window's look a while later, so the two can be compared.
#include "XScreen.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

struct FirstFrame {
  double mappedMs = 0;   // start to the window mapped at the expected size
  double paintedMs = 0;  // start to the first grab that shows it drawn
  QImage frame;          // that first drawn frame
  QImage settled;        // the window `settleMs` later
};

// Starts `argv` with exactly `environment` ("NAME=value" entries), waits for its top-level window of
// `size`, then kills it. None when no such window was drawn within a minute.
std::optional<FirstFrame> timeFirstFrame(XScreen& screen, const std::vector<std::string>& argv,
                                         const std::vector<std::string>& environment, QSize size, int settleMs);

// Pixels that differ between the two frames inside `area`.
int differingPixels(const QImage& a, const QImage& b, const QRect& area);
