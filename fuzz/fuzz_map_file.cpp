// Feeds arbitrary bytes to the map file reader at a few scales and checks that any
// canvas it accepts is within the limits and every drawing converts to pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "views/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  for (double pixelsPerMetre : {2.0, 0.0001, 4.0}) {
    std::istringstream in(content);
    const MapFile map = ReadMapFile(in, pixelsPerMetre);
    if (map.hasCanvas) {
      const MapCanvasGeometry& g = map.canvas;
      if (g.w < 1 || g.h < 1 || g.w > kMapCanvasMaxSide || g.h > kMapCanvasMaxSide ||
          static_cast<long long>(g.w) * g.h > kMapCanvasMaxPixels) {
        std::abort();
      }
      for (const MapRecord& r : map.drawings) {
        volatile int sink = g.X(r.v[0]) + g.Y(r.v[1]) + g.Length(r.v[2]) + g.Length(r.v[3]);
        (void)sink;
      }
      int px = 0, py = 0;
      g.PlotPoint(map.originLatitude + 1, map.originLongitude - 1, map.originLatitude,
                  map.originLongitude, &px, &py);
      if (px < 0 || py < 0 || px >= g.w || py >= g.h) std::abort();
    } else if (!map.drawings.empty()) {
      std::abort();
    }
  }
  return 0;
}
