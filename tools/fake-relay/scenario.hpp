#pragma once
// The scenario file: what the fake relay answers.
//
// {
//   "now": "2026-03-01T10:00:00.000Z",     the fake's clock for "$now" below, fixed (default: the wall clock)
//   "clock_scale": 200,                    instead of a fixed "now": the fake's clock runs this many times as fast
//                                          as real time (default 1), for the times of "$now" and of the stream
//   "start_ms": 1772359200000,             what that clock reads at the fake's start, milliseconds since the
//                                          epoch (default: the wall clock)
//   "routes": [
//     {"method": "GET", "path": "/api/desktop/topology",   matched exactly (the query is not matched)
//      "answers": [ <answer>, ... ]}        the n-th request of the route gets the n-th answer; the last repeats
//     {"path": "/api/desktop/events", "cycle": true, "answers": [...]}
//                                           after the last answer the first comes again, and in every string of
//                                           an answer "$round" becomes the pass number (0, 1, ...), so a stream
//                                           of calls can run for as long as the fake does with fresh ids
//   ],
//   "dev_commands": [                       POST /__dev/command {"arguments": [...]}, matched on the arguments;
//     {"argv": ["pairing-account"], "answers": [ <answer>, ... ]}     unscripted ones get 400
//   ],
//   "dev_scenarios": [{"id": "calm", "label": "平稳"}],  what /__dev/control offers; the first is active
//   "event_stream": {...}                   GET /api/desktop/events made up as time passes (event_stream.hpp),
//                                           when no route answers that path
// }
//
// Routes are matched first, so they can also replace the built-in "/__dev/command" and "/__dev/control";
// anything unmatched gets 404. An answer to GET /api/desktop/events, scripted or made up, is served when its hold
// ends (its times then filled in), also when its client no longer waits: from then on its events have happened.
// An answer (every member optional):
//   {"status": 200,                          default 200
//    "headers": {"Name": "value"},           extra response headers
//    "json": <any JSON>,                     the body, compact; in it a string "$now", "$now+1.5s" or
//                                            "$now-250ms" becomes that time as "2026-03-01T10:00:01.500Z"
//    "body": "text",                         the body as given (instead of "json")
//    "hold_ms": 250,                         wait before answering (a long poll)
//    "in_flight": true,                      the JSON is a topology snapshot: its "calls" become the calls that
//                                            the event pages served so far left running, and its conversations,
//                                            bindings and links count them (calls_in_flight.hpp)
//    "redirect": "http://127.0.0.1:9/x",     status 302 (unless given) with this Location
//    "raw": "bytes",                         write these bytes instead of an HTTP answer, then close
//    "close": true}                          close the connection without answering
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace fake_relay {

struct Scenario {
  std::optional<QDateTime> now;
  double clockScale = 1;
  std::optional<QDateTime> clockStart;
  QJsonArray routes;
  QJsonArray devCommands;
  QJsonArray devScenarios;
  QJsonObject eventStream;  // empty without one
};

// Throws std::runtime_error when the file cannot be read or is no JSON object.
Scenario loadScenario(const QString& path);

// "$now" texts replaced anywhere in `value`.
QJsonValue withTimes(const QJsonValue& value, const QDateTime& now);

// "$round" replaced by `round` inside every string of `value`.
QJsonValue withRound(const QJsonValue& value, int round);

}  // namespace fake_relay
