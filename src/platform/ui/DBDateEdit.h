#pragma once

#include "platform/ui/DBEdit.h"

#include <QDate>

namespace ui {

// A masked date entry "dd/mm/yyyy" bound to a date field. The date has no time part: the field
// receives the date at midnight; an empty entry clears the field. A two-digit year is read as
// 19yy from 50 on and as 20yy below. Text that is not a date is refused with the message
// "'<text>' não é uma data válida." (the focus stays in the entry).
class DBDateEdit final : public DBEdit
{
    Q_OBJECT

public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    // The date typed (null when empty); throws for text that is not a date.
    QDate date() const;

    // Reads "dd/mm/yyyy" (digits only, blanks ignored); null date for empty text; throws
    // std::invalid_argument for anything else.
    static QDate parse(const QString& text);

protected:
    QString fieldText(const db::Field& field, bool focused) const override;
    void writeFieldText(db::Field& field, const QString& text) override;
};

} // namespace ui
