// The texts a window shows, for the tests that check a language's catalogue: every
// label, button, field hint, group and tab title, list entry, column, first rows of its
// lists and tool tip, by where it stands.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace pellory::testing {

// The texts of a window by where they stand (object path and kind), empty ones left out.
QMap<QString, QString> windowTexts(QWidget* window);

// The texts of the window that the factory makes which German leaves as the English
// source: the window is made once in each language (the locale following it). Names
// (the given ones, and the few words both languages share) and texts without a word,
// such as numbers, are not counted.
QStringList untranslatedInGerman(const std::function<std::unique_ptr<QWidget>()>& make,
                                 const QStringList& names = {});

}  // namespace pellory::testing
