#pragma once

#include <QString>
#include <QStringList>

// The one-string form in which an ordering list travels between the filter dialog and the list
// screens (and in which a title sort remembers its column).
//
// Writing: the items joined by commas. An item holding a blank, a control character, a comma or
// a double quote is written in double quotes, with its double quotes doubled. A list whose only
// item is empty is written as two double quotes; an empty list as empty text.
QString commaText(const QStringList& items);

// Reading: blanks and control characters before an item are skipped. An item that starts with a
// double quote runs to the matching closing double quote (a doubled one stands for one; without a
// closing one it runs to the end of the text); any other item ends at the next comma, blank or
// control character. Blanks after an item are skipped, a comma is skipped together with the blanks
// after it, and a comma that is the very last character adds an empty item.
QStringList fromCommaText(const QString& text);

// Moves the closing double quote of a quoted "NAME desc" item in front of the blank, so that the
// comma text of an ordering list reads as SQL: every  desc"  (any letter case) becomes  " desc,
// repeated until none is left. The word keeps its letters.
QString AjustaDesc(const QString& ordering);
