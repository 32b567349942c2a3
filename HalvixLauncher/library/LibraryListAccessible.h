#pragma once
// Assistive technology's view of the drawn Skills and MCP list: a list whose children are the controls of the
// rows on screen, each heading's box and title and each entry's box, named as the rules name them, with their
// check states and a press action.
class QAccessibleInterface;
class QObject;
class QString;

QAccessibleInterface* libraryListAccessibleFactory(const QString& className, QObject* object);
