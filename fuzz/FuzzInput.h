#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The bytes of one fuzz input, read front to back as the pieces a target needs. Texts are
// separated by the byte 0xFF, which never occurs in UTF-8, so corpus files stay readable.
class FuzzInput final
{
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_pos >= m_size; }
    // The next byte; 0 once the input is used up, so that choices fall on the simplest case.
    uint8_t byte();
    // A choice among count cases (count > 0).
    int pick(int count) { return byte() % count; }
    bool flag() { return (byte() & 1) != 0; }
    // The text up to the next 0xFF (which is consumed) or to the end, decoded as UTF-8.
    QString text();
    // Every text left, one per 0xFF-separated piece.
    QStringList texts();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz
