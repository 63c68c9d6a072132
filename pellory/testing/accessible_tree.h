// What a screen reader meets in a window: its accessibility tree walked from the
// window's interface, with each visible control a user can act on (a button, check box,
// radio button, field, spin box, combo box, tab or a row of a list, tree or table) and
// the name the reader speaks for it.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace pellory::testing {

// The controls of the window that a screen reader finds without a name, each as
// "<role> <path of object names and classes>"; also a control shown in no space at all
// (a hidden page left in the tree). Empty when every control is named.
QStringList unnamedControls(QWidget* window);

// The names the tree gives the window's controls, one "<role>: <name>" per control, for
// a test that looks for one.
QStringList controlNames(QWidget* window);

}  // namespace pellory::testing
