/*
 * Turns rows into the XML of a store file and back. Writing puts each object on a line of its own
 * and copies the kept bytes of unchanged objects instead of building them again. Reading first
 * tries to split a large file at those line starts and parse the pieces on several threads;
 * otherwise one parser goes through it whole. The parser checks each token and value against the
 * model, then gives the objects their own bytes for the next save. Writer and reader therefore
 * depend on the same line layout and the same type names.
 */
#include "platform/data/XmlStore.h"

#include "platform/foundation/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace platform::data {

const QString XmlStore::errorDomain = QStringLiteral("DataStoreErrorDomain");

namespace {

const QString kStore = QStringLiteral("store");
const QString kObject = QStringLiteral("object");
const QString kEntity = QStringLiteral("entity");
const QString kKey = QStringLiteral("key");

using Fields = std::vector<FieldDescription>;

// These names are the element names in the file, and the reader compares against them, so changing
// one makes existing files unreadable.
QString typeName(AttributeType type)
{
    switch (type) {
    case AttributeType::String: return QStringLiteral("string");
    case AttributeType::Date: return QStringLiteral("date");
    case AttributeType::Integer: return QStringLiteral("integer");
    case AttributeType::Double: return QStringLiteral("double");
    case AttributeType::Boolean: return QStringLiteral("boolean");
    case AttributeType::Transformable: return QStringLiteral("record");
    }
    return {};
}

// A null list declares nothing. The pointer returned leads into the given list and lives as long
// as it does.
const FieldDescription* declared(const Fields* fields, QStringView name)
{
    if (!fields)
        return nullptr;
    for (const auto& field : *fields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

// UTC with milliseconds gives the fixed 24-character form that parseDate reads without Qt's
// parser.
QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// Reads a run of ASCII digits as a number, or gives -1 if another character is among them. The
// caller makes sure the range lies inside the text. For "2026-06-01", from 5 and count 2 take
// "06": 0, then 0 * 10 + 6 = 6.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// What the writer writes ("2026-06-01T12:00:00.000Z") read directly; anything else
// through Qt's ISO parser.
QDateTime parseDate(QStringView text)
{
    // The length test comes first, so the fixed positions after it are in range: 10 characters of
    // date, the T, 8 of time, the dot, 3 of milliseconds and the Z make 24.
    if (text.size() == 24 && text[4] == u'-' && text[7] == u'-' && text[10] == u'T' && text[13] == u':'
        && text[16] == u':' && text[19] == u'.' && text[23] == u'Z') {
        const int parts[] = {digits(text, 0, 4),  digits(text, 5, 2),  digits(text, 8, 2), digits(text, 11, 2),
                             digits(text, 14, 2), digits(text, 17, 2), digits(text, 20, 3)};
        // Text of this shape with a non-digit in it is refused outright and doesn't go on to Qt's
        // parser.
        if (std::any_of(std::begin(parts), std::end(parts), [](int part) { return part < 0; }))
            return {};
        const QDate date(parts[0], parts[1], parts[2]);
        const QTime time(parts[3], parts[4], parts[5], parts[6]);
        // Digits alone don't make a date: 2026-02-30 gets this far and is turned down here.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
        return {};
    }
    return QDateTime::fromString(text.toString(), Qt::ISODateWithMs).toUTC();
}

// A plain value as the text of its kind; none when the value is not of that kind.
std::optional<QString> plainText(AttributeType type, const QVariant& value)
{
    switch (type) {
    case AttributeType::String:
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    case AttributeType::Date:
        // An invalid date has no text to store, so it counts as no value.
        if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
            return std::nullopt;
        return dateText(value.toDateTime());
    case AttributeType::Integer:
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: return QString::number(value.toLongLong());
        default: return std::nullopt;
        }
    case AttributeType::Double:
        if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
            return std::nullopt;
        // Seventeen significant digits are enough for a finite double to read back as exactly the
        // same number.
        return QString::number(value.toDouble(), 'g', 17);
    case AttributeType::Boolean:
        if (value.typeId() != QMetaType::Bool)
            return std::nullopt;
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case AttributeType::Transformable:
        return std::nullopt;
    }
    return std::nullopt;
}

// The text of a plain kind back as its value; invalid when the text is not one.
QVariant plainValue(AttributeType type, QStringView text)
{
    bool ok = true;
    QVariant value;
    switch (type) {
    case AttributeType::String:
        // Any text is a valid string, even an empty one, so this kind can't fail.
        return text.toString();
    case AttributeType::Date: {
        const QDateTime date = parseDate(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case AttributeType::Integer:
        // Empty text, stray characters or a number outside the 64-bit range clear ok, and the
        // result is then invalid.
        value = text.toLongLong(&ok);
        break;
    case AttributeType::Double:
        value = text.toDouble(&ok);
        break;
    case AttributeType::Boolean:
        // Only the two exact lower-case words count; "1" or "TRUE" is refused.
        if (text != u"true" && text != u"false")
            return {};
        return text == u"true";
    case AttributeType::Transformable:
        return {};
    }
    return ok ? value : QVariant();
}

// The kind a generic value is written as; none for values that are not stored.
std::optional<AttributeType> kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return AttributeType::String;
    case QMetaType::QDateTime: return AttributeType::Date;
    case QMetaType::Bool: return AttributeType::Boolean;
    // All integer widths share one kind in the file and come back as 64-bit signed numbers, so the
    // original width isn't kept.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return AttributeType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return AttributeType::Double;
    default: return std::nullopt;
    }
}

// Declared ahead because records and lists hold one another and the two writers call each other.
void writeValue(QXmlStreamWriter& xml, const QString* key, const QVariant& value, const Fields* itemFields);

// A record: its declared plain fields as attributes, everything else as typed elements.
void writeRecord(QXmlStreamWriter& xml, const QString* key, const QVariantMap& map, const Fields* fields)
{
    xml.writeStartElement(QStringLiteral("record"));
    if (key)
        xml.writeAttribute(kKey, *key);
    // Two passes are needed, because an element's attributes must be written before its first
    // child. The flags remember which fields the first pass wrote, so the second writes just the
    // others.
    std::vector<bool> asAttribute(static_cast<std::size_t>(map.size()), false);
    std::size_t i = 0;
    for (auto it = map.begin(); it != map.end(); ++it, ++i) {
        const FieldDescription* field = declared(fields, it.key());
        // A field named "key" can't be an attribute, since that name already carries the record's
        // own key; it goes out as a child element.
        if (!field || field->type == AttributeType::Transformable || it.key() == kKey)
            continue;
        if (auto text = plainText(field->type, it.value())) {
            xml.writeAttribute(it.key(), *text);
            asAttribute[i] = true;
        }
    }
    i = 0;
    for (auto it = map.begin(); it != map.end(); ++it, ++i) {
        if (asAttribute[i])
            continue;
        const FieldDescription* field = declared(fields, it.key());
        // Declarations for inner records exist only for transformable fields; other values go down
        // without any, so their parts are written with their kinds.
        writeValue(xml, &it.key(), it.value(),
                   field && field->type == AttributeType::Transformable ? &field->itemFields : nullptr);
    }
    xml.writeEndElement();
}

// Writes one value and whatever it contains. The key names a field of the enclosing record or an
// attribute of the object, and is null for items of a list.
void writeValue(QXmlStreamWriter& xml, const QString* key, const QVariant& value, const Fields* itemFields)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        writeRecord(xml, key, value.toMap(), itemFields);
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        xml.writeStartElement(QStringLiteral("list"));
        if (key)
            xml.writeAttribute(kKey, *key);
        // A list hands its declarations on unchanged to each item; readValue does the same on the
        // way back.
        for (const QVariant& item : value.toList())
            writeValue(xml, nullptr, item, itemFields);
        xml.writeEndElement();
        return;
    default:
        break;
    }
    const auto kind = kindOf(value);
    const auto text = kind ? plainText(*kind, value) : std::nullopt;
    if (!text)
        return; // only plain values are stored; anything else is left out
    xml.writeStartElement(typeName(*kind));
    if (key)
        xml.writeAttribute(kKey, *key);
    // An empty string still gets its element, so it reads back as an empty string and not as a
    // missing field.
    if (!text->isEmpty())
        xml.writeCharacters(*text);
    xml.writeEndElement();
}

// Converts a value to the declared type first, because plainText accepts only an exact match. An
// Integer attribute holding the string "12" becomes the number 12 here and is then written. An
// unset value stays invalid and is left out of the file.
QVariant storedValue(const AttributeDescription& attribute, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (attribute.type) {
    case AttributeType::String: return value.toString();
    case AttributeType::Date: return value.toDateTime();
    case AttributeType::Integer: return value.toLongLong();
    case AttributeType::Double: return value.toDouble();
    case AttributeType::Boolean: return value.toBool();
    case AttributeType::Transformable:
        // Without a transformer there is no way to turn the value into plain fields, so nothing is
        // stored.
        if (!attribute.transformer)
            return {};
        return attribute.transformer->encode(value);
    }
    return {};
}

// Reads one store document from start to end, once. The methods share the reader's position: each
// begins where the caller stopped and leaves the reader on the end element it consumed. On a
// breach they record a reason and return false or nothing, and run() turns that into a single
// error with the current line.
class Parser {
public:
    Parser(const QByteArray& data, const ObjectModel& model, const QString& fileName)
        : m_data(data)
        , m_xml(data)
        , m_model(model)
        , m_fileName(fileName)
    {
    }

    Result<std::vector<StoredObject>> run()
    {
        std::vector<StoredObject> objects;
        bool sawRoot = false;
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (!checkToken(token))
                return failure();
            // The bytes of unchanged objects are copied as they are into a file written as UTF-8,
            // so another encoding would mix two in one file. A declaration that names none is
            // accepted.
            if (token == QXmlStreamReader::StartDocument && !m_xml.documentEncoding().isEmpty()
                && m_xml.documentEncoding().compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                return corrupt(QStringLiteral("only UTF-8 is accepted"));
            if (token == QXmlStreamReader::StartElement) {
                if (sawRoot || m_xml.name() != kStore)
                    return corrupt(QStringLiteral("unexpected element"));
                sawRoot = true;
                if (auto error = readHeader())
                    return *error;
                // Reads through the closing store tag, so this loop afterwards sees only what
                // follows the root.
                if (!readObjects(objects))
                    return failure();
            }
        }
        if (m_xml.hasError() || !sawRoot)
            return corrupt(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("no store element"));
        // Done last, when the whole document has parsed and the number of objects is final.
        attachParts(objects);
        return objects;
    }

private:
    // Gives each object its own bytes of the file, so saving it again unchanged copies
    // them. Every "<" outside comments and CDATA begins markup, and only objects are
    // elements named "object", so the k-th line starting "<object" is the k-th object;
    // when the count differs, or the file has comments or CDATA, no object gets a part.
    void attachParts(std::vector<StoredObject>& objects) const
    {
        // A comment or CDATA section could hold the marker text itself, so line starts can't be
        // trusted to be objects. Without a part, an object is simply written anew.
        if (m_opaque || objects.empty())
            return;
        static const QByteArray marker("\n<object");
        std::vector<qsizetype> starts;
        starts.reserve(objects.size());
        for (qsizetype at = m_data.indexOf(marker); at >= 0; at = m_data.indexOf(marker, at + 1)) {
            // The next byte must end the name. A line starting with a longer name such as
            // "<objects" gives up on parts altogether.
            const char next = at + marker.size() < m_data.size() ? m_data.at(at + marker.size()) : '\0';
            if (next != ' ' && next != '\t' && next != '\r' && next != '\n' && next != '>' && next != '/')
                return;
            starts.push_back(at);
        }
        qsizetype end = m_data.lastIndexOf("</store>");
        // The counts differ when, for instance, two objects share a line; matching by position
        // would then give objects the wrong bytes.
        if (starts.size() != objects.size() || end < 0 || end < starts.back())
            return;
        // Drops the whitespace before the closing tag. The writer adds its own line break there,
        // so otherwise blank lines would pile up with each save.
        while (end > starts.back() && std::isspace(static_cast<unsigned char>(m_data.at(end - 1))))
            --end;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            // A part runs from its line break up to the next one, the same shape serializeObject()
            // makes. With starts at 100, 180 and 260, the second object gets the 80 bytes from 180
            // to 259.
            const qsizetype stop = i + 1 < starts.size() ? starts[i + 1] : end;
            objects[i].xml = m_data.mid(starts[i], stop - starts[i]);
        }
    }

    // Applied to each token the parser reads, wherever it is. Besides refusing token kinds, it
    // notes content that rules out parts. Whether an allowed token fits its place is left to the
    // caller.
    bool checkToken(QXmlStreamReader::TokenType token)
    {
        if (token == QXmlStreamReader::Comment || (token == QXmlStreamReader::Characters && m_xml.isCDATA()))
            m_opaque = true;
        switch (token) {
        // Refusing these keeps a file from declaring entities of its own.
        case QXmlStreamReader::DTD:
            m_reason = QStringLiteral("document type declarations are not accepted");
            return false;
        case QXmlStreamReader::EntityReference:
            m_reason = QStringLiteral("entity references are not accepted");
            return false;
        case QXmlStreamReader::ProcessingInstruction:
            m_reason = QStringLiteral("processing instructions are not accepted");
            return false;
        case QXmlStreamReader::Invalid:
            m_reason = m_xml.errorString();
            return false;
        default:
            return true;
        }
    }

    Error failure() const
    {
        // A broken rule of the store leaves the XML reader itself without an error, so the
        // recorded reason comes first.
        return makeCorrupt(m_reason.isEmpty() ? m_xml.errorString() : m_reason);
    }

    Error corrupt(const QString& reason)
    {
        m_reason = reason;
        return failure();
    }

    // Returns false in every case, so a caller can record the reason and leave in one statement.
    bool fail(const QString& reason)
    {
        m_reason = reason;
        return false;
    }

    // The line is the reader's position at this moment, so the error has to be made before any
    // further reading.
    Error makeCorrupt(const QString& reason) const
    {
        Error error = Error::make(XmlStore::errorDomain, XmlStore::FileReadCorrupt,
                                  QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format.")
                                      .arg(m_fileName),
                                  QStringLiteral("%1 (line %2).").arg(reason).arg(m_xml.lineNumber()));
        error.userInfo.insert(QStringLiteral("reason"), reason);
        return error;
    }

    // Nothing returned means the header is good. The format is checked before the model, as the
    // meaning of the other attributes depends on it.
    std::optional<Error> readHeader()
    {
        const auto attributes = m_xml.attributes();
        bool ok = false;
        const int format = attributes.value(QStringLiteral("format")).toInt(&ok);
        // A missing or non-numeric format also ends here, because the conversion then clears ok.
        if (!ok || format != XmlStore::kFormatVersion) {
            Error error = Error::make(XmlStore::errorDomain, XmlStore::UnknownFormatVersion,
                                      QStringLiteral("The file “%1” was written in a format this version can’t read.")
                                          .arg(m_fileName),
                                      QStringLiteral("Store format “%1”.").arg(attributes.value(QStringLiteral("format"))));
            return error;
        }
        const int version = attributes.value(QStringLiteral("modelVersion")).toInt(&ok);
        // The version must be equal, so a file of an older model version is refused just like a
        // newer one.
        if (attributes.value(QStringLiteral("model")) != m_model.identifier() || !ok || version != m_model.version()) {
            Error error = Error::make(XmlStore::errorDomain, XmlStore::ModelMismatch,
                                      QStringLiteral("The file “%1” was made with a different data model.").arg(m_fileName),
                                      QStringLiteral("Model “%1” version “%2”.")
                                          .arg(attributes.value(QStringLiteral("model")),
                                               attributes.value(QStringLiteral("modelVersion"))));
            return error;
        }
        return std::nullopt;
    }

    // Moves to the next start or end element; false on anything not allowed.
    bool nextElement(QXmlStreamReader::TokenType& token)
    {
        for (;;) {
            token = m_xml.readNext();
            if (!checkToken(token))
                return false;
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
                return true;
            if (token == QXmlStreamReader::Characters) {
                // Line breaks and indentation between elements are skipped; other text has no
                // place there.
                if (!m_xml.isWhitespace())
                    return fail(QStringLiteral("unexpected text"));
                continue;
            }
            if (token == QXmlStreamReader::Comment)
                continue;
            if (token == QXmlStreamReader::EndDocument)
                return fail(QStringLiteral("unexpected end of file"));
        }
    }

    bool boundedText(QStringView text)
    {
        // A text of exactly the maximum length still passes.
        if (text.size() > XmlStore::kMaxTextLength)
            return fail(QStringLiteral("text too long"));
        return true;
    }

    // Starts just after the opening store tag. Each object is read through its own end tag, so an
    // end element seen at this level can only be that of the store.
    bool readObjects(std::vector<StoredObject>& objects)
    {
        QXmlStreamReader::TokenType token;
        for (;;) {
            if (!nextElement(token))
                return false;
            if (token == QXmlStreamReader::EndElement)
                return true; // </store>
            if (m_xml.name() != kObject)
                return fail(QStringLiteral("unexpected element “%1”").arg(m_xml.name()));
            // Tested before the object is read, so exactly kMaxObjects are accepted and the next
            // one fails.
            if (static_cast<int>(objects.size()) >= XmlStore::kMaxObjects)
                return fail(QStringLiteral("too many objects"));
            const QXmlStreamAttributes xmlAttributes = m_xml.attributes();
            const EntityDescription* entity = m_model.entity(xmlAttributes.value(kEntity).toString());
            if (!entity)
                return fail(QStringLiteral("unknown entity “%1”").arg(xmlAttributes.value(kEntity)));
            StoredObject object;
            object.entity = entity;
            // One slot for each attribute of the model; those absent from the file stay invalid,
            // which means unset.
            object.values.resize(entity->attributes().size());
            // Shared by both loops below, so an attribute can't come once as an XML attribute and
            // again as a child element. With two attributes, reading the second makes the flags
            // false, true, and a child keyed with the same name is then refused.
            std::vector<bool> seen(entity->attributes().size(), false);
            auto take = [&](QStringView key) -> const AttributeDescription* {
                const int index = entity->indexOfAttribute(key.toString());
                if (index < 0 || seen[static_cast<std::size_t>(index)]) {
                    fail(index < 0 ? QStringLiteral("unknown attribute “%1”").arg(key)
                                   : QStringLiteral("attribute “%1” given twice").arg(key));
                    return nullptr;
                }
                seen[static_cast<std::size_t>(index)] = true;
                return &entity->attributes()[static_cast<std::size_t>(index)];
            };
            for (const QXmlStreamAttribute& xmlAttribute : xmlAttributes) {
                if (xmlAttribute.name() == kEntity)
                    continue;
                const AttributeDescription* attribute = take(xmlAttribute.name());
                if (!attribute || !boundedText(xmlAttribute.value()))
                    return false;
                QVariant value = plainValue(attribute->type, xmlAttribute.value());
                // Transformable attributes fail here as well, because plainValue has no text form
                // for them; they must come as elements.
                if (!value.isValid())
                    return fail(QStringLiteral("attribute “%1” is not of type %2")
                                    .arg(attribute->name, typeName(attribute->type)));
                object.values[static_cast<std::size_t>(entity->indexOfAttribute(attribute->name))] = std::move(value);
            }
            for (;;) {
                if (!nextElement(token))
                    return false;
                if (token == QXmlStreamReader::EndElement)
                    break; // </object>
                // A child without a key gives an empty name, which fails as an unknown attribute
                // unless the model has one so named.
                const AttributeDescription* attribute = take(m_xml.attributes().value(kKey));
                if (!attribute)
                    return false;
                // Plain attributes may also come as typed elements. For a transformable one this
                // demands a record, so the value read below is a map.
                if (m_xml.name() != typeName(attribute->type))
                    return fail(QStringLiteral("attribute “%1” is not of type %2").arg(attribute->name, typeName(attribute->type)));
                const Fields* fields = attribute->transformer ? &attribute->transformer->fieldDescriptions() : nullptr;
                std::optional<QVariant> plain = readValue(0, fields);
                if (!plain)
                    return false;
                QVariant& slot = object.values[static_cast<std::size_t>(entity->indexOfAttribute(attribute->name))];
                if (attribute->type == AttributeType::Transformable) {
                    std::optional<QVariant> value =
                        attribute->transformer ? attribute->transformer->decode(plain->toMap()) : std::nullopt;
                    // Fields can be well formed and still not make a value; the transformer has
                    // the last word, and its refusal fails the whole file.
                    if (!value)
                        return fail(QStringLiteral("attribute “%1” holds no valid value").arg(attribute->name));
                    slot = std::move(*value);
                } else {
                    slot = std::move(*plain);
                }
            }
            objects.push_back(std::move(object));
        }
    }

    // Called at a start element and reads through its end. The text may arrive in several tokens,
    // for example around a comment, so it is joined. The length is tested after each addition,
    // which stops an overlong text early. A child element is refused.
    std::optional<QString> readText()
    {
        QString text;
        for (;;) {
            const auto token = m_xml.readNext();
            if (!checkToken(token))
                return std::nullopt;
            if (token == QXmlStreamReader::Characters) {
                text += m_xml.text();
                if (!boundedText(text))
                    return std::nullopt;
            } else if (token == QXmlStreamReader::EndElement) {
                return text;
            } else if (token == QXmlStreamReader::Comment) {
                continue;
            } else {
                fail(QStringLiteral("unexpected content in a value"));
                return std::nullopt;
            }
        }
    }

    // At a start element of a value; reads through its end element. `fields` declares
    // the fields of a record, or of the records in a list.
    std::optional<QVariant> readValue(int depth, const Fields* fields)
    {
        // Limits the recursion. The outermost value has depth 0, and one at exactly kMaxDepth is
        // still read.
        if (depth > XmlStore::kMaxDepth) {
            fail(QStringLiteral("values nested too deep"));
            return std::nullopt;
        }
        const QStringView name = m_xml.name();
        if (name == u"record" || name == u"list") {
            // The name is a view into the reader, so what is needed from it is settled before the
            // reader moves on.
            const bool isRecord = name == u"record";
            QVariantMap map;
            QVariantList list;
            if (isRecord) {
                // Declared plain fields come as attributes.
                for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
                    // The key belongs to the enclosing object or record, not to the fields of this
                    // one.
                    if (attribute.name() == kKey)
                        continue;
                    const FieldDescription* field = declared(fields, attribute.name());
                    // An attribute carries no kind of its own, so only a declared plain field can
                    // be read from one.
                    if (!field || field->type == AttributeType::Transformable) {
                        fail(QStringLiteral("undeclared field “%1”").arg(attribute.name()));
                        return std::nullopt;
                    }
                    if (!boundedText(attribute.value()))
                        return std::nullopt;
                    QVariant value = plainValue(field->type, attribute.value());
                    if (!value.isValid()) {
                        fail(QStringLiteral("field “%1” is not of type %2").arg(field->name, typeName(field->type)));
                        return std::nullopt;
                    }
                    map.insert(field->name, std::move(value));
                }
            }
            QXmlStreamReader::TokenType token;
            for (;;) {
                if (!nextElement(token))
                    return std::nullopt;
                if (token == QXmlStreamReader::EndElement)
                    break;
                const QString key = m_xml.attributes().value(kKey).toString();
                // The map already holds the fields read from attributes, so a field given both
                // ways is caught here too. List items need no key.
                if (isRecord && (key.isEmpty() || map.contains(key))) {
                    fail(QStringLiteral("record field without a key or given twice"));
                    return std::nullopt;
                }
                const FieldDescription* field = isRecord ? declared(fields, key) : nullptr;
                // Only declared plain fields have a fixed kind; an undeclared field may hold
                // whatever its element says.
                if (field && field->type != AttributeType::Transformable && m_xml.name() != typeName(field->type)) {
                    fail(QStringLiteral("field “%1” is not of type %2").arg(key, typeName(field->type)));
                    return std::nullopt;
                }
                // For a transformable field "items" whose item fields include "name", the list is
                // read with those item fields and passes them on to each record in it, where an
                // attribute "name" is then accepted.
                const Fields* inner = isRecord ? (field && field->type == AttributeType::Transformable ? &field->itemFields : nullptr)
                                               : fields;
                std::optional<QVariant> item = readValue(depth + 1, inner);
                if (!item)
                    return std::nullopt;
                if (isRecord)
                    map.insert(key, std::move(*item));
                else
                    list.push_back(std::move(*item));
                // One of the two containers is empty, so the sum is the size of the one being
                // filled. The limit holds for each container separately.
                if (map.size() + list.size() > XmlStore::kMaxObjects) {
                    fail(QStringLiteral("too many values"));
                    return std::nullopt;
                }
            }
            return isRecord ? QVariant(map) : QVariant(list);
        }
        // Copied because the error below still needs the name after readText() has moved the
        // reader.
        const QString element = name.toString();
        std::optional<AttributeType> kind;
        for (AttributeType t : {AttributeType::String, AttributeType::Date, AttributeType::Integer, AttributeType::Double,
                                AttributeType::Boolean}) {
            if (element == typeName(t))
                kind = t;
        }
        if (!kind) {
            fail(QStringLiteral("unknown value type “%1”").arg(element));
            return std::nullopt;
        }
        std::optional<QString> text = readText();
        if (!text)
            return std::nullopt;
        QVariant value = plainValue(*kind, *text);
        if (!value.isValid()) {
            fail(QStringLiteral("bad %1 value").arg(element));
            return std::nullopt;
        }
        return value;
    }

    const QByteArray m_data; // shared, not copied
    QXmlStreamReader m_xml;
    // The objects returned point to entities inside this model, so it must outlive them as well as
    // the parser.
    const ObjectModel& m_model;
    // Once set it stays set, since a single comment or CDATA section anywhere rules out parts for
    // all objects.
    bool m_opaque = false;
    QString m_fileName;
    QString m_reason;
};

Error fileError(int code, const QString& description, const QString& reason, const QString& path)
{
    Error error = Error::make(XmlStore::errorDomain, code, description, reason);
    error.userInfo.insert(QStringLiteral("path"), path);
    return error;
}

} // namespace

// Starts with a line break and ends right after the closing tag, so results and parts cut from a
// file can be joined in any mix.
QByteArray XmlStore::serializeObject(const StoredObject& object)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(false);
    // Each object on a line of its own: that is where a reader finds each one's part.
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(kObject);
    xml.writeAttribute(kEntity, object.entity->name());
    const auto& attributes = object.entity->attributes();
    // Values beyond the attribute list, or attributes without a value, are passed over.
    const std::size_t n = std::min(attributes.size(), object.values.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (attributes[i].type == AttributeType::Transformable || attributes[i].name == kEntity)
            continue;
        if (auto text = plainText(attributes[i].type, storedValue(attributes[i], object.values[i])))
            xml.writeAttribute(attributes[i].name, *text);
    }
    // Records are child elements and so have to wait until all plain attributes are written.
    for (std::size_t i = 0; i < n; ++i) {
        if (attributes[i].type != AttributeType::Transformable)
            continue;
        const QVariant plain = storedValue(attributes[i], object.values[i]);
        // A map can only have come from the transformer, so the transformer exists here.
        if (plain.typeId() == QMetaType::QVariantMap)
            writeRecord(xml, &attributes[i].name, plain.toMap(), &attributes[i].transformer->fieldDescriptions());
    }
    xml.writeEndElement();
    return data;
}

QByteArray XmlStore::serialize(const ObjectModel& model, const std::vector<StoredObject>& objects)
{
    QByteArray head;
    {
        QXmlStreamWriter xml(&head);
        xml.setAutoFormatting(false);
        xml.writeStartDocument();
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeStartElement(kStore);
        xml.writeAttribute(QStringLiteral("format"), QString::number(kFormatVersion));
        xml.writeAttribute(QStringLiteral("model"), model.identifier());
        xml.writeAttribute(QStringLiteral("modelVersion"), QString::number(model.version()));
        // Ends the start tag, so the objects can follow as bytes.
        xml.writeCharacters(QString());
    }
    // The rows are constant, so newly built bytes are kept beside them until everything is joined.
    std::vector<QByteArray> fresh(objects.size());
    // The spare 16 bytes cover the closing line, which takes 10: a line break, 8 for the tag and
    // another line break. The buffer is thus reserved once.
    qsizetype size = head.size() + 16;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].xml.isEmpty())
            fresh[i] = serializeObject(objects[i]);
        size += objects[i].xml.isEmpty() ? fresh[i].size() : objects[i].xml.size();
    }
    QByteArray data;
    data.reserve(size);
    data += head;
    for (std::size_t i = 0; i < objects.size(); ++i)
        data += objects[i].xml.isEmpty() ? fresh[i] : objects[i].xml;
    data += "\n</store>\n";
    return data;
}

namespace {

// A large store is read in pieces at once, one per core: the head (declaration and
// store element), then runs of whole objects, each wrapped in the same head. Objects
// never nest and every "<" outside comments and CDATA begins markup, so a file that is
// well formed splits cleanly before each line starting "<object". Whatever goes wrong
// in a piece, or a file that does not split so, is read again whole, which gives the
// error its reason and line.
std::optional<std::vector<StoredObject>> parseInPieces(const QByteArray& data, const ObjectModel& model,
                                                      const QString& fileName)
{
    constexpr std::size_t kObjectsPerPiece = 1000;
    // The core count may be reported as 0, which becomes 1 and leads to reading the file whole;
    // more than 8 threads are not used.
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    if (cores < 2)
        return std::nullopt;
    static const QByteArray marker("\n<object");
    std::vector<qsizetype> starts;
    for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1))
        starts.push_back(at);
    // Below 2000 line starts the file is left to a single parser.
    if (starts.size() < 2 * kObjectsPerPiece)
        return std::nullopt;
    const qsizetype end = data.lastIndexOf("</store>");
    // A missing closing tag gives -1, which is also less than any start.
    if (end < starts.back())
        return std::nullopt;
    // Skips the 8 characters of the closing tag. The pieces don't include what follows it, so
    // anything but whitespace there would go unnoticed and is left to the whole read.
    for (qsizetype i = end + 8; i < data.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(data.at(i))))
            return std::nullopt;
    }
    const QByteArray head = data.left(starts.front());
    static const QByteArray tail("\n</store>\n");
    {
        // Parses the head closed at once as an empty store. This settles header errors before any
        // thread starts and finds objects that stand before the first marker, which each piece
        // would otherwise repeat.
        Parser parser(head + tail, model, fileName);
        auto headOnly = parser.run();
        if (!headOnly.ok() || !headOnly->empty())
            return std::nullopt;
    }

    // Rounds up: 2500 objects give (2500 + 999) / 1000 = 3 pieces, or fewer if there are fewer
    // cores.
    const std::size_t pieces = std::min<std::size_t>(cores, (starts.size() + kObjectsPerPiece - 1) / kObjectsPerPiece);
    // Sized in advance and never resized while threads run; each writes just its own slot, so no
    // lock is needed.
    std::vector<std::optional<std::vector<StoredObject>>> results(pieces);
    auto read = [&](std::size_t piece) {
        // The end of one range is the start of the next, so no object is lost or read twice. For
        // 2500 objects in 3 pieces the ranges start at 0, 833 and 1666.
        const std::size_t first = starts.size() * piece / pieces;
        const std::size_t last = starts.size() * (piece + 1) / pieces;
        const qsizetype from = starts[first];
        const qsizetype to = last < starts.size() ? starts[last] : end;
        Parser parser(head + data.mid(from, to - from) + tail, model, fileName);
        auto objects = parser.run();
        if (objects.ok())
            results[piece] = std::move(objects.value());
    };
    std::vector<std::thread> threads;
    threads.reserve(pieces - 1);
    for (std::size_t piece = 1; piece < pieces; ++piece)
        threads.emplace_back(read, piece);
    // The calling thread takes the first piece, so one thread fewer is started.
    read(0);
    // All threads must finish before the results are read, and before the locals they refer to go
    // away.
    for (auto& thread : threads)
        thread.join();

    std::vector<StoredObject> objects;
    objects.reserve(starts.size());
    // Joined in piece order, which is file order. A single failed piece discards the rest.
    for (auto& result : results) {
        if (!result)
            return std::nullopt;
        std::move(result->begin(), result->end(), std::back_inserter(objects));
    }
    // Each parser counted only its own piece, so the total is checked here; the whole read then
    // reports the excess.
    if (objects.size() > static_cast<std::size_t>(XmlStore::kMaxObjects))
        return std::nullopt;
    return objects;
}

} // namespace

Result<std::vector<StoredObject>> XmlStore::parse(const QByteArray& data, const ObjectModel& model, const QString& fileName)
{
    if (auto objects = parseInPieces(data, model, fileName))
        return std::move(*objects);
    Parser parser(data, model, fileName);
    return parser.run();
}

Result<std::vector<StoredObject>> XmlStore::read(const QString& path, const ObjectModel& model)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Tells a missing file from one that exists but can't be opened, since the two have
        // different error codes.
        const bool missing = !file.exists();
        return fileError(missing ? FileReadNoSuchFile : FileReadUnknown,
                         QStringLiteral("The file “%1” couldn’t be opened.").arg(name), file.errorString(), path);
    }
    if (file.size() > kMaxFileSize)
        return fileError(FileReadTooLarge, QStringLiteral("The file “%1” is too large to open.").arg(name),
                         QStringLiteral("%1 bytes.").arg(file.size()), path);
    // Asks for one byte more than allowed, so a file that has grown since its size was checked
    // still shows up as too large.
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFile::NoError)
        return fileError(FileReadUnknown, QStringLiteral("The file “%1” couldn’t be read.").arg(name),
                         file.errorString(), path);
    if (data.size() > kMaxFileSize)
        return fileError(FileReadTooLarge, QStringLiteral("The file “%1” is too large to open.").arg(name),
                         QStringLiteral("More than %1 bytes.").arg(kMaxFileSize), path);
    auto result = parse(data, model, name);
    if (!result.ok()) {
        // The parser knows just the file name; the full path is added here.
        Error error = result.error();
        error.userInfo.insert(QStringLiteral("path"), path);
        return error;
    }
    return result;
}

Status XmlStore::write(const QString& path, const ObjectModel& model, const std::vector<StoredObject>& objects)
{
    // The whole document is built in memory first, and a failure keeps the lower-level error as
    // the underlying one.
    const Status written = foundation::writeFileAtomically(path, serialize(model, objects));
    if (written.ok())
        return written;
    return fileError(FileWriteUnknown, QStringLiteral("The file “%1” couldn’t be saved.").arg(QFileInfo(path).fileName()),
                     written.error().failureReason, path)
        .withUnderlying(written.error());
}

} // namespace platform::data
