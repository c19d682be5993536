#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace files {

// Settings kept as INI text that a user can read and edit: "[Section]" lines, each followed by
// "key=value" lines, in UTF-8. Values are written as the settings files of Qt write strings
// (escapes such as "\n", quotes around values with blanks at either end or with ";", "," or "="),
// so files written by either read alike. Sections and keys keep the order they first came in.
//
// The reader is strict, so that a damaged file is recognised instead of being taken for settings:
// text that is not UTF-8, control characters, a line that is neither a section, a value, a
// comment (";" or "#") nor blank, or an unclosed quote makes the whole text unreadable.
class IniDocument {
public:
    // Larger settings texts are not read.
    static constexpr qsizetype MaxSize = qsizetype(4) * 1024 * 1024;

    // The document of `text`, or none with what is wrong in `problem` (in plain words, with the
    // line number).
    static std::optional<IniDocument> parse(QByteArrayView text, QString *problem = nullptr);
    QByteArray toText() const;

    // The value of `key` in `section`; none when it is not there.
    std::optional<QString> value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes the value; a section left empty goes too. Nothing happens when it is not there.
    void remove(const QString &section, const QString &key);

    bool isEmpty() const { return m_sections.empty(); }
    friend bool operator==(const IniDocument &, const IniDocument &) = default;

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
        friend bool operator==(const Section &, const Section &) = default;
    };
    Section *section(const QString &name);

    std::vector<Section> m_sections;
};

} // namespace files
