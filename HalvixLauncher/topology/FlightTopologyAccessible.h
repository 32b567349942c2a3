#pragma once
// Assistive technology's view of the diagram: a group whose children are one button per laid-out card, one per
// visible row of an open card, then the node drawer while it is shown.
class QAccessibleInterface;
class QObject;
class QString;

QAccessibleInterface* flightTopologyAccessibleFactory(const QString& className, QObject* object);
