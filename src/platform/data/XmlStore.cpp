#include "platform/data/XmlStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <fcntl.h>
#include <unistd.h>

namespace platform::data {

const QString XmlStore::errorDomain = QStringLiteral("DataStoreErrorDomain");

namespace {

const QString kStore = QStringLiteral("store");
const QString kObject = QStringLiteral("object");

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

void writePlain(QXmlStreamWriter& xml, const QString* key, const QVariant& value);

void writeLeaf(QXmlStreamWriter& xml, const QString& element, const QString* key, const QString& text)
{
    xml.writeStartElement(element);
    if (key)
        xml.writeAttribute(QStringLiteral("key"), *key);
    if (!text.isEmpty())
        xml.writeCharacters(text);
    xml.writeEndElement();
}

QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

void writePlain(QXmlStreamWriter& xml, const QString* key, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        writeLeaf(xml, QStringLiteral("string"), key, value.toString());
        break;
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            writeLeaf(xml, QStringLiteral("date"), key, dateText(value.toDateTime()));
        break;
    case QMetaType::Bool:
        writeLeaf(xml, QStringLiteral("boolean"), key, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        writeLeaf(xml, QStringLiteral("integer"), key, QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        writeLeaf(xml, QStringLiteral("double"), key, QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("record"));
        if (key)
            xml.writeAttribute(QStringLiteral("key"), *key);
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            writePlain(xml, &it.key(), it.value());
        xml.writeEndElement();
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        xml.writeStartElement(QStringLiteral("list"));
        if (key)
            xml.writeAttribute(QStringLiteral("key"), *key);
        for (const QVariant& item : value.toList())
            writePlain(xml, nullptr, item);
        xml.writeEndElement();
        break;
    }
    default:
        // Only plain values are stored; anything else is left out.
        break;
    }
}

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
        if (!attribute.transformer)
            return {};
        return attribute.transformer->encode(value);
    }
    return {};
}

class Parser {
public:
    Parser(const QByteArray& data, const ObjectModel& model, const QString& fileName)
        : m_xml(data)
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
            if (token == QXmlStreamReader::StartElement) {
                if (sawRoot || m_xml.name() != kStore)
                    return corrupt(QStringLiteral("unexpected element"));
                sawRoot = true;
                if (auto error = readHeader())
                    return *error;
                if (!readObjects(objects))
                    return failure();
            }
        }
        if (m_xml.hasError() || !sawRoot)
            return corrupt(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("no store element"));
        return objects;
    }

private:
    bool checkToken(QXmlStreamReader::TokenType token)
    {
        switch (token) {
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
        return makeCorrupt(m_reason.isEmpty() ? m_xml.errorString() : m_reason);
    }

    Error corrupt(const QString& reason)
    {
        m_reason = reason;
        return failure();
    }

    Error makeCorrupt(const QString& reason) const
    {
        Error error = Error::make(XmlStore::errorDomain, XmlStore::FileReadCorrupt,
                                  QStringLiteral("The file “%1” couldn’t be opened because it isn’t in the correct format.")
                                      .arg(m_fileName),
                                  QStringLiteral("%1 (line %2).").arg(reason).arg(m_xml.lineNumber()));
        error.userInfo.insert(QStringLiteral("reason"), reason);
        return error;
    }

    std::optional<Error> readHeader()
    {
        const auto attributes = m_xml.attributes();
        bool ok = false;
        const int format = attributes.value(QStringLiteral("format")).toInt(&ok);
        if (!ok || format != XmlStore::kFormatVersion) {
            Error error = Error::make(XmlStore::errorDomain, XmlStore::UnknownFormatVersion,
                                      QStringLiteral("The file “%1” was written in a format this version can’t read.")
                                          .arg(m_fileName),
                                      QStringLiteral("Store format “%1”.").arg(attributes.value(QStringLiteral("format"))));
            return error;
        }
        const int version = attributes.value(QStringLiteral("modelVersion")).toInt(&ok);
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
                if (!m_xml.isWhitespace()) {
                    m_reason = QStringLiteral("unexpected text");
                    return false;
                }
                continue;
            }
            if (token == QXmlStreamReader::Comment)
                continue;
            if (token == QXmlStreamReader::EndDocument) {
                m_reason = QStringLiteral("unexpected end of file");
                return false;
            }
        }
    }

    bool readObjects(std::vector<StoredObject>& objects)
    {
        QXmlStreamReader::TokenType token;
        for (;;) {
            if (!nextElement(token))
                return false;
            if (token == QXmlStreamReader::EndElement)
                return true; // </store>
            if (m_xml.name() != kObject) {
                m_reason = QStringLiteral("unexpected element “%1”").arg(m_xml.name());
                return false;
            }
            if (static_cast<int>(objects.size()) >= XmlStore::kMaxObjects) {
                m_reason = QStringLiteral("too many objects");
                return false;
            }
            const EntityDescription* entity = m_model.entity(m_xml.attributes().value(QStringLiteral("entity")).toString());
            if (!entity) {
                m_reason = QStringLiteral("unknown entity “%1”").arg(m_xml.attributes().value(QStringLiteral("entity")));
                return false;
            }
            StoredObject object;
            object.entity = entity;
            object.values.resize(entity->attributes().size());
            std::vector<bool> seen(entity->attributes().size(), false);
            for (;;) {
                if (!nextElement(token))
                    return false;
                if (token == QXmlStreamReader::EndElement)
                    break; // </object>
                const QString key = m_xml.attributes().value(QStringLiteral("key")).toString();
                const int index = entity->indexOfAttribute(key);
                if (index < 0 || seen[static_cast<std::size_t>(index)]) {
                    m_reason = index < 0 ? QStringLiteral("unknown attribute “%1”").arg(key)
                                         : QStringLiteral("attribute “%1” given twice").arg(key);
                    return false;
                }
                seen[static_cast<std::size_t>(index)] = true;
                const AttributeDescription& attribute = entity->attributes()[static_cast<std::size_t>(index)];
                if (m_xml.name() != typeName(attribute.type)) {
                    m_reason = QStringLiteral("attribute “%1” is not of type %2").arg(key, typeName(attribute.type));
                    return false;
                }
                std::optional<QVariant> plain = readValue(0);
                if (!plain)
                    return false;
                if (attribute.type == AttributeType::Transformable) {
                    std::optional<QVariant> value =
                        attribute.transformer ? attribute.transformer->decode(plain->toMap()) : std::nullopt;
                    if (!value) {
                        m_reason = QStringLiteral("attribute “%1” holds no valid value").arg(key);
                        return false;
                    }
                    object.values[static_cast<std::size_t>(index)] = std::move(*value);
                } else {
                    object.values[static_cast<std::size_t>(index)] = std::move(*plain);
                }
            }
            objects.push_back(std::move(object));
        }
    }

    std::optional<QString> readText()
    {
        QString text;
        for (;;) {
            const auto token = m_xml.readNext();
            if (!checkToken(token))
                return std::nullopt;
            if (token == QXmlStreamReader::Characters) {
                text += m_xml.text();
                if (text.size() > XmlStore::kMaxTextLength) {
                    m_reason = QStringLiteral("text too long");
                    return std::nullopt;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                return text;
            } else if (token == QXmlStreamReader::Comment) {
                continue;
            } else {
                m_reason = QStringLiteral("unexpected content in a value");
                return std::nullopt;
            }
        }
    }

    // At a start element of a value; reads through its end element.
    std::optional<QVariant> readValue(int depth)
    {
        if (depth > XmlStore::kMaxDepth) {
            m_reason = QStringLiteral("values nested too deep");
            return std::nullopt;
        }
        const QStringView name = m_xml.name();
        if (name == u"record" || name == u"list") {
            const bool isRecord = name == u"record";
            QVariantMap map;
            QVariantList list;
            QXmlStreamReader::TokenType token;
            for (;;) {
                if (!nextElement(token))
                    return std::nullopt;
                if (token == QXmlStreamReader::EndElement)
                    break;
                const QString key = m_xml.attributes().value(QStringLiteral("key")).toString();
                if (isRecord && (key.isEmpty() || map.contains(key))) {
                    m_reason = QStringLiteral("record field without a key or given twice");
                    return std::nullopt;
                }
                std::optional<QVariant> item = readValue(depth + 1);
                if (!item)
                    return std::nullopt;
                if (isRecord)
                    map.insert(key, std::move(*item));
                else
                    list.push_back(std::move(*item));
                if (map.size() + list.size() > XmlStore::kMaxObjects) {
                    m_reason = QStringLiteral("too many values");
                    return std::nullopt;
                }
            }
            return isRecord ? QVariant(map) : QVariant(list);
        }
        const QString element = name.toString();
        std::optional<QString> text = readText();
        if (!text)
            return std::nullopt;
        bool ok = true;
        QVariant value;
        if (element == u"string") {
            value = *text;
        } else if (element == u"date") {
            const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
            ok = date.isValid();
            value = date.toUTC();
        } else if (element == u"integer") {
            value = text->toLongLong(&ok);
        } else if (element == u"double") {
            value = text->toDouble(&ok);
        } else if (element == u"boolean") {
            ok = *text == u"true" || *text == u"false";
            value = *text == u"true";
        } else {
            m_reason = QStringLiteral("unknown value type “%1”").arg(element);
            return std::nullopt;
        }
        if (!ok) {
            m_reason = QStringLiteral("bad %1 value").arg(element);
            return std::nullopt;
        }
        return value;
    }

    QXmlStreamReader m_xml;
    const ObjectModel& m_model;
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

QByteArray XmlStore::serialize(const ObjectModel& model, const std::vector<StoredObject>& objects)
{
    QByteArray data;
    data.reserve(static_cast<qsizetype>(objects.size()) * 900 + 256);
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(kStore);
    xml.writeAttribute(QStringLiteral("format"), QString::number(kFormatVersion));
    xml.writeAttribute(QStringLiteral("model"), model.identifier());
    xml.writeAttribute(QStringLiteral("modelVersion"), QString::number(model.version()));
    for (const StoredObject& object : objects) {
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeStartElement(kObject);
        xml.writeAttribute(QStringLiteral("entity"), object.entity->name());
        const auto& attributes = object.entity->attributes();
        for (std::size_t i = 0; i < attributes.size() && i < object.values.size(); ++i) {
            const QVariant plain = storedValue(attributes[i], object.values[i]);
            if (plain.isValid())
                writePlain(xml, &attributes[i].name, plain);
        }
        xml.writeEndElement();
    }
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

Result<std::vector<StoredObject>> XmlStore::parse(const QByteArray& data, const ObjectModel& model, const QString& fileName)
{
    Parser parser(data, model, fileName);
    return parser.run();
}

Result<std::vector<StoredObject>> XmlStore::read(const QString& path, const ObjectModel& model)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const bool missing = !file.exists();
        return fileError(missing ? FileReadNoSuchFile : FileReadUnknown,
                         QStringLiteral("The file “%1” couldn’t be opened.").arg(name), file.errorString(), path);
    }
    if (file.size() > kMaxFileSize)
        return fileError(FileReadTooLarge, QStringLiteral("The file “%1” is too large to open.").arg(name),
                         QStringLiteral("%1 bytes.").arg(file.size()), path);
    const QByteArray data = file.read(kMaxFileSize + 1);
    if (file.error() != QFile::NoError)
        return fileError(FileReadUnknown, QStringLiteral("The file “%1” couldn’t be read.").arg(name),
                         file.errorString(), path);
    if (data.size() > kMaxFileSize)
        return fileError(FileReadTooLarge, QStringLiteral("The file “%1” is too large to open.").arg(name),
                         QStringLiteral("More than %1 bytes.").arg(kMaxFileSize), path);
    auto result = parse(data, model, name);
    if (!result.ok()) {
        Error error = result.error();
        error.userInfo.insert(QStringLiteral("path"), path);
        return error;
    }
    return result;
}

Status XmlStore::write(const QString& path, const ObjectModel& model, const std::vector<StoredObject>& objects)
{
    const QString name = QFileInfo(path).fileName();
    const QByteArray data = serialize(model, objects);
    QSaveFile file(path);
    auto failed = [&](const QString& reason) {
        file.cancelWriting();
        return fileError(FileWriteUnknown, QStringLiteral("The file “%1” couldn’t be saved.").arg(name), reason, path);
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    if (file.write(data) != data.size())
        return failed(file.errorString());
    if (!file.flush())
        return failed(file.errorString());
    // The data must be on the disk before the rename makes it the store.
    if (::fsync(file.handle()) != 0)
        return failed(QString::fromLocal8Bit(::strerror(errno)));
    if (!file.commit())
        return fileError(FileWriteUnknown, QStringLiteral("The file “%1” couldn’t be saved.").arg(name),
                         file.errorString(), path);
    // And the rename itself.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return Status::success();
}

} // namespace platform::data
