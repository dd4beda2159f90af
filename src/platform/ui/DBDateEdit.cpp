/*
 * Reads and writes dates through the entry's "99/99/9999" mask, where unfilled positions show as
 * '_', converting between that text and the date field.
 */
#include "platform/ui/DBDateEdit.h"

#include "platform/db/Field.h"

#include <QDateTime>
#include <QStringList>

#include <stdexcept>

namespace ui {

DBDateEdit::DBDateEdit(QWidget* parent) : DBEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate DBDateEdit::parse(const QString& text)
{
    QString digits = text;
    digits.remove(u'/').remove(u' ').remove(u'_');
    // Only separators, blanks and mask placeholders were typed: the entry is empty and gives a
    // null date.
    if (digits.isEmpty())
        return {};
    const auto invalid = [&text] {
        return std::invalid_argument(
            QStringLiteral("'%1' não é uma data válida.").arg(text.trimmed()).toStdString());
    };
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3)
        throw invalid();
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString part = QString(parts.at(i)).remove(u' ').remove(u'_');
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        // Day and month take up to two digits and the year two or four; an empty part fails toInt.
        if (!ok || part.size() > (i == 2 ? 4 : 2) || (i == 2 && part.size() != 2 && part.size() != 4))
            throw invalid();
        if (i == 2 && part.size() == 2)
            numbers[i] += numbers[i] >= 50 ? 1900 : 2000;
    }
    const QDate date(numbers[2], numbers[1], numbers[0]);
    // QDate rejects impossible days such as 31/02.
    if (!date.isValid())
        throw invalid();
    return date;
}

QDate DBDateEdit::date() const
{
    return parse(text());
}

QString DBDateEdit::fieldText(const db::Field& field, bool) const
{
    if (field.isNull())
        return {};
    // A field whose value holds no valid date shows as empty.
    const QDate date = field.asDateTime().date();
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

void DBDateEdit::writeFieldText(db::Field& field, const QString& text)
{
    const QDate date = parse(text);
    if (date.isNull())
        field.clear();
    else
        field.setAsDateTime(QDateTime(date, QTime(0, 0)));
}

} // namespace ui
