// "MAPTILES.DAT": the run-length tile shapes of every zoom 1..8 and slope shape 0..19, made
// from the slope shapes' height offsets. A pixel is covered when its centre, taken back
// through the projection onto the cell's sloped surface, lands in the cell; its value holds
// that point's texel offsets (x / 4, y / 4) and, in bit 15, whether it lies on the shape's
// second facet. Layout: the length word, the 160 offsets, the zoom 1..7 records, zero padding
// up to 0x37140 bytes of shape data, then the zoom-8 records; equal records of a zoom (shape 19
// and shape 0) are shared.
#pragma once
#include <cstdint>
#include <vector>

// One shape as rows of pixel values; each row starts `skip` pixels right of the left edge.
struct TileShapeSpec {
  int width = 0, anchorX = 0, anchorY = 0;
  int light = 0, secondLight = 0;
  struct Row {
    int skip;
    std::vector<uint16_t> pixels;
  };
  std::vector<Row> rows;
};

// The shape of a zoom 1..8 and slope shape 0..19.
TileShapeSpec MakeTileShape(int zoom, int shape);
// A shape record's bytes.
std::vector<uint8_t> EncodeTileShape(const TileShapeSpec& shape);
// The whole file from 160 shapes (entry (zoom - 1) x 20 + shape); equal records of one zoom
// are written once.
std::vector<uint8_t> BuildTileFileFrom(const std::vector<TileShapeSpec>& shapes);
// The game's file.
std::vector<uint8_t> BuildTileFile();
