#pragma once
// The console's pictures by resource id, embedded in the program (art/, made by make_art.py).

#include <vector>

#include <QByteArray>
#include <QImage>

namespace ravelo {

enum class EResourceKind { kPng, kBitmap, kIcon };

// The file's bytes; empty when the program has no such resource.
QByteArray LoadResourceBytes(EResourceKind kind, unsigned id);
// The decoded picture; null when missing.
QImage LoadResourceImage(EResourceKind kind, unsigned id);
// A toolbar: its bitmap (the bitmap of the same id, 16-pixel-wide button images) and its buttons'
// commands (art/tbr<id>.txt, one a word; 0 is a separator). False when either is missing.
bool LoadToolbarResource(unsigned id, QImage& bitmap, std::vector<unsigned>& commands);

}  // namespace ravelo
