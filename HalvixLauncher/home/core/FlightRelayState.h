#pragma once
// The one connection state of the relay that the title bar, the diagram, the feed and the status bar render.

enum class FlightRelayState { idle, searching, connected, reconnecting, offline };
