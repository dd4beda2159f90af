/*
 * Every reader advances the one cursor m_pos, so the order of a target's byte, pick, flag and text
 * calls decides which bytes each piece gets.
 */
#include "FuzzInput.h"

namespace fuzz {

namespace {

constexpr uint8_t Separator = 0xFF;

} // namespace

uint8_t FuzzInput::byte()
{
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

QString FuzzInput::text()
{
    const size_t start = m_pos;
    while (m_pos < m_size && m_data[m_pos] != Separator)
        ++m_pos;
    const QString piece =
        QString::fromUtf8(reinterpret_cast<const char*>(m_data + start), qsizetype(m_pos - start));
    // The separator is skipped so the next text starts after it.
    if (m_pos < m_size)
        ++m_pos;
    return piece;
}

QStringList FuzzInput::texts()
{
    QStringList pieces;
    while (!atEnd())
        pieces << text();
    return pieces;
}

} // namespace fuzz
