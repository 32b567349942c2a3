#pragma once
// Making a launcher window the one that has the keyboard, where the window system does not do it by itself. On a
// bare X server two things go wrong when a window is hidden and shown again: Qt asks for the input focus with the
// time of the last event it saw, which the server refuses when the focus moved since, so the window gets no keys;
// and when the server's focus never left the window, Qt's widgets stay inactive (no focus widget, no ring) while
// keys still arrive. takeKeyboard() mends either: it makes the widgets active where the server's focus already
// is, and otherwise asks the server at its current time. Where the focus is, it asks the server: Qt's own idea
// can hold a window active after the focus has gone (a window manager ended with it).
class QWidget;

void takeKeyboard(QWidget* window);
// takeKeyboard() once the window is on the screen.
void takeKeyboardWhenShown(QWidget* window);
