#pragma once
// The console's pictures by resource id, embedded in the program (art/, made by make_art.py).

#include <QByteArray>
#include <QImage>

namespace ravelo {

enum class EResourceKind { kPng, kBitmap, kIcon };

// The file's bytes; empty when the program has no such resource.
QByteArray LoadResourceBytes(EResourceKind kind, unsigned id);
// The decoded picture; null when missing.
QImage LoadResourceImage(EResourceKind kind, unsigned id);

}  // namespace ravelo
