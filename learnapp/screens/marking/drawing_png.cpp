#include "learnapp/screens/marking/drawing_png.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>

namespace learnapp {

std::optional<learnkit::json::Bytes> encodeDrawing(const QImage& picture, std::size_t cap)
{
    if (picture.isNull()) return std::nullopt;
    // Without text keys and with one fixed resolution (the default follows the screen) the PNG carries nothing that varies between runs.
    QImage bare = picture;
    bare.setDotsPerMeterX(3780);
    bare.setDotsPerMeterY(3780);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!bare.save(&buffer, "PNG") || encoded.isEmpty()) return std::nullopt;
    if (static_cast<std::size_t>(encoded.size()) > cap) return std::nullopt;
    return learnkit::json::Bytes{{encoded.begin(), encoded.end()}};
}

QImage decodeDrawing(const learnkit::json::Bytes& data)
{
    QImage picture;
    picture.loadFromData(
        QByteArrayView(reinterpret_cast<const char*>(data.data.data()), static_cast<qsizetype>(data.data.size())));
    return picture;
}

} // namespace learnapp
