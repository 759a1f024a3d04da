#pragma once

#include "learnkit/support/json.hpp"

#include <QImage>

#include <cstddef>
#include <optional>

namespace learnapp {

// The largest drawing an answer may hold; the image the AI marker sends is capped the same.
inline constexpr std::size_t maxDrawingBytes = 2'000'000;

// The picture as PNG with no metadata besides what the encoder always writes, so the same pixels
// give the same bytes; none when encoding fails or the data would exceed `cap`.
std::optional<learnkit::json::Bytes> encodeDrawing(const QImage& picture, std::size_t cap = maxDrawingBytes);

// The picture stored in drawing data; a null image when the bytes are not a readable image.
QImage decodeDrawing(const learnkit::json::Bytes& data);

} // namespace learnapp
