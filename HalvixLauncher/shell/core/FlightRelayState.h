#pragma once
// The one connection state of the relay that the title bar, the diagram, the feed and the status bar render.
// The flight home derives it; it lives with the shell because the title bar takes it (LauncherHost's
// setRelayState), and every folder that renders it stands on the shell.

enum class FlightRelayState { idle, searching, connected, reconnecting, offline };
