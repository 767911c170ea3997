#include "base/font_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace setup {

namespace {

// A run of bytes (the file, a table, a glyph) read big-endian. Readers check
// with `has` before they read.
struct Bytes {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;

  bool has(std::uint64_t at, std::uint64_t n) const { return at <= size && n <= size - at; }
  std::uint8_t u8(std::size_t at) const { return data[at]; }
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]); }
  std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::size_t at) const {
    return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
           data[at + 3];
  }
  Bytes part(std::size_t at, std::size_t n) const { return {data + at, n}; }
  Bytes from(std::size_t at) const { return {data + at, size - at}; }
};

Status fault(std::string text) { return Status::failure(std::move(text)); }

#define RETURN_IF_FAULT(expression)          \
  do {                                       \
    Status status_ = (expression);           \
    if (!status_.ok()) return status_;       \
  } while (false)

// The tables the rasteriser reads. Like stb_truetype, the first entry with a
// tag counts, and one at offset 0 counts as missing.
struct Tables {
  std::optional<Bytes> cmap, head, hhea, hmtx, maxp, loca, glyf, cff;
};

Expected<Tables> read_directory(Bytes file, std::size_t offset) {
  if (!file.has(offset, 12)) return fault("the table directory is past the end of the file");
  const std::size_t count = file.u16(offset + 4);
  if (!file.has(offset + 12, 16 * std::uint64_t{count})) return fault("the table directory is past the end of the file");
  Tables tables;
  struct Known {
    const char* tag;
    std::optional<Bytes>* table;
    bool seen;
  } known[] = {{"cmap", &tables.cmap, false}, {"head", &tables.head, false}, {"hhea", &tables.hhea, false},
               {"hmtx", &tables.hmtx, false}, {"maxp", &tables.maxp, false}, {"loca", &tables.loca, false},
               {"glyf", &tables.glyf, false}, {"CFF ", &tables.cff, false}};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = offset + 12 + 16 * i;
    const std::uint32_t start = file.u32(entry + 8), length = file.u32(entry + 12);
    if (!file.has(start, length)) return fault("a table is past the end of the file");
    for (Known& k : known) {
      if (k.seen || std::memcmp(file.data + entry, k.tag, 4) != 0) continue;
      k.seen = true;
      if (start != 0) *k.table = file.part(start, length);
    }
  }
  return tables;
}

Status check_fixed_headers(const Tables& t) {
  if (!t.cmap || !t.head || !t.hhea || !t.hmtx) return fault("a table the rasteriser needs is missing");
  if (!t.glyf && !t.cff) return fault("neither glyf nor CFF: no outlines");
  if (t.glyf && !t.loca) return fault("glyf without loca");
  if (!t.head->has(0, 54)) return fault("head: shorter than its fields");
  if (!t.hhea->has(0, 36)) return fault("hhea: shorter than its fields");
  if (t.maxp && !t.maxp->has(0, 6)) return fault("maxp: shorter than its glyph count");
  if (!t.cmap->has(0, 4)) return fault("cmap: shorter than its header");
  return Status::success();
}

// --- cmap ---------------------------------------------------------------

// Glyph 0 is the missing glyph, which the atlas never bakes.
Status glyph_exists(std::uint64_t glyph, unsigned glyphs) {
  if (glyph == 0 || glyph < glyphs) return Status::success();
  return fault("cmap: a character mapped to a glyph that does not exist");
}

// The subtable stb_truetype uses: the last Unicode one of the encoding
// records (platform 0, or platform 3 with encoding 1 or 10).
Expected<Bytes> unicode_subtable(Bytes cmap) {
  const std::size_t records = cmap.u16(2);
  if (!cmap.has(4, 8 * std::uint64_t{records})) return fault("cmap: its encoding records are past its end");
  std::optional<std::uint32_t> chosen;
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t record = 4 + 8 * r;
    const std::uint16_t platform = cmap.u16(record), encoding = cmap.u16(record + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = cmap.u32(record + 4);
  }
  if (!chosen) return fault("cmap: no Unicode subtable");
  if (!cmap.has(*chosen, 2)) return fault("cmap: a subtable past its table");
  return cmap.from(*chosen);
}

Status check_format_0(Bytes s, unsigned glyphs) {
  if (!s.has(0, 6)) return fault("cmap: a subtable past its table");
  const std::size_t length = s.u16(2);
  if (length <= 6) return Status::success();  // maps nothing
  if (!s.has(0, length)) return fault("cmap: a subtable past its table");
  for (std::size_t i = 6; i < length; ++i) RETURN_IF_FAULT(glyph_exists(s.u8(i), glyphs));
  return Status::success();
}

// The glyph stb_truetype finds for a character in a format 4 subtable, or a
// fault when it would read outside the subtable on the way. Its binary search
// takes its steps from the search fields and trusts the segment it lands on,
// whatever the fields and the segments' order say, so the check walks it as
// it is.
Status format_4_lookup(Bytes s, std::uint32_t c, unsigned glyphs) {
  const std::size_t segments = s.u16(6) >> 1;
  std::size_t range = s.u16(8) >> 1;
  // After 16 halvings the step is 0 and further rounds change nothing.
  const unsigned rounds = std::min<unsigned>(s.u16(10), 16);
  const std::size_t shift = s.u16(12) >> 1;
  const std::size_t ends = 14;
  const auto past = [] { return fault("cmap: the format 4 search reaches past its table"); };
  std::size_t search = ends;
  if (!s.has(search + 2 * shift, 2)) return past();
  if (c >= s.u16(search + 2 * shift)) search += 2 * shift;
  search -= 2;
  for (unsigned i = 0; i < rounds; ++i) {
    range >>= 1;
    if (!s.has(search + 2 * range, 2)) return past();
    if (c > s.u16(search + 2 * range)) search += 2 * range;
  }
  const std::size_t item = (search + 2 - ends) >> 1;
  const std::uint64_t start_at = 16 + 2 * std::uint64_t{segments} + 2 * item;
  const std::uint64_t range_at = 16 + 6 * std::uint64_t{segments} + 2 * item;
  if (!s.has(start_at, 2) || !s.has(range_at, 2)) return past();
  const std::uint32_t start = s.u16(start_at), range_offset = s.u16(range_at);
  if (c < start) return Status::success();  // no glyph
  if (range_offset == 0) {
    const std::uint64_t delta_at = 16 + 4 * std::uint64_t{segments} + 2 * item;
    if (!s.has(delta_at, 2)) return past();
    return glyph_exists((c + s.u16(delta_at)) & 0xFFFF, glyphs);
  }
  const std::uint64_t at = range_at + range_offset + 2 * std::uint64_t{c - start};
  if (!s.has(at, 2)) return fault("cmap: a segment's glyph array past its table");
  return glyph_exists(s.u16(at), glyphs);
}

// The usual subtable: search fields that the segment count gives, and
// segments in order, the last ending at U+FFFF. The search then lands, for
// every character, on a segment ending at or after it, and checking each
// segment's characters once covers everything the rasteriser can read.
bool format_4_is_ordered(Bytes s, std::size_t segments) {
  std::size_t power = 1, log2 = 0;
  while (power * 2 <= segments) power *= 2, ++log2;
  if ((s.u16(8) >> 1) != power || s.u16(10) != log2 || (s.u16(12) >> 1) != segments - power) return false;
  for (std::size_t i = 1; i < segments; ++i) {
    if (s.u16(14 + 2 * i) < s.u16(12 + 2 * i)) return false;
  }
  return s.u16(12 + 2 * segments) == 0xFFFF;
}

Status check_format_4_segments(Bytes s, std::size_t segments, unsigned glyphs) {
  const std::size_t ends = 14, starts = 16 + 2 * segments, deltas = 16 + 4 * segments, ranges = 16 + 6 * segments;
  for (std::size_t i = 0; i < segments; ++i) {
    const std::uint32_t end = s.u16(ends + 2 * i), start = s.u16(starts + 2 * i);
    const std::uint32_t delta = s.u16(deltas + 2 * i), range_offset = s.u16(ranges + 2 * i);
    if (start > end) continue;  // no character reaches it
    if (range_offset == 0) {
      // Glyphs (start + delta) to (end + delta), modulo 65536; a run that
      // wraps passes 0xFFFF, which is no glyph.
      RETURN_IF_FAULT(glyph_exists(((start + delta) & 0xFFFF) + (end - start), glyphs));
      continue;
    }
    const std::uint64_t at = ranges + 2 * i + std::uint64_t{range_offset};
    if (!s.has(at, 2 * std::uint64_t{end - start + 1})) return fault("cmap: a segment's glyph array past its table");
    for (std::uint32_t k = 0; k <= end - start; ++k) RETURN_IF_FAULT(glyph_exists(s.u16(at + 2 * k), glyphs));
  }
  return Status::success();
}

Status check_format_4(Bytes s, unsigned glyphs) {
  if (!s.has(0, 14)) return fault("cmap: a subtable past its table");
  const std::size_t segments = s.u16(6) >> 1;
  if (segments > 0 && s.has(16, 8 * std::uint64_t{segments}) && format_4_is_ordered(s, segments)) {
    return check_format_4_segments(s, segments, glyphs);
  }
  // Anything else: every character's search as it goes.
  for (std::uint32_t c = 0; c <= 0xFFFF; ++c) RETURN_IF_FAULT(format_4_lookup(s, c, glyphs));
  return Status::success();
}

Status check_format_6(Bytes s, unsigned glyphs) {
  if (!s.has(0, 10)) return fault("cmap: a subtable past its table");
  const std::size_t count = s.u16(8);
  if (!s.has(10, 2 * std::uint64_t{count})) return fault("cmap: a subtable past its table");
  for (std::size_t i = 0; i < count; ++i) RETURN_IF_FAULT(glyph_exists(s.u16(10 + 2 * i), glyphs));
  return Status::success();
}

Status check_format_12_or_13(Bytes s, unsigned glyphs, bool one_glyph_per_group) {
  if (!s.has(0, 16)) return fault("cmap: a subtable past its table");
  const std::uint64_t groups = s.u32(12);
  if (!s.has(16, 12 * groups)) return fault("cmap: a subtable past its table");
  for (std::uint64_t g = 0; g < groups; ++g) {
    const std::size_t at = 16 + 12 * static_cast<std::size_t>(g);
    const std::uint64_t first = s.u32(at), last = s.u32(at + 4), glyph = s.u32(at + 8);
    if (first > last) continue;  // no character reaches it
    RETURN_IF_FAULT(glyph_exists(one_glyph_per_group ? glyph : glyph + (last - first), glyphs));
  }
  return Status::success();
}

Status check_cmap(Bytes cmap, unsigned glyphs) {
  Expected<Bytes> subtable = unicode_subtable(cmap);
  if (!subtable.ok()) return subtable.status();
  const Bytes s = subtable.value();
  switch (s.u16(0)) {
    case 0: return check_format_0(s, glyphs);
    case 4: return check_format_4(s, glyphs);
    case 6: return check_format_6(s, glyphs);
    case 12: return check_format_12_or_13(s, glyphs, false);
    case 13: return check_format_12_or_13(s, glyphs, true);
    default: return fault("cmap: a subtable format the rasteriser cannot read");
  }
}

// --- hmtx ---------------------------------------------------------------

// A glyph below the count of long metrics has its advance and side bearing
// at 4 x glyph; one at or above it shares the last advance and has its side
// bearing in the array after them.
Status check_hmtx(Bytes hhea, Bytes hmtx, unsigned glyphs) {
  const std::uint64_t long_metrics = hhea.u16(34);
  if (long_metrics == 0) return fault("hhea: no horizontal metrics");
  const std::uint64_t needed = glyphs <= long_metrics ? 4 * std::uint64_t{glyphs}
                                                      : 4 * long_metrics + 2 * (glyphs - long_metrics);
  if (!hmtx.has(0, needed)) return fault("hmtx: shorter than its glyphs' metrics");
  return Status::success();
}

// --- TrueType outlines --------------------------------------------------

// What the check keeps of a glyph for the walk through composites.
struct GlyphShape {
  std::uint64_t points = 0;     // its own points (a simple glyph)
  double extent = 0;            // the largest coordinate, either axis
  struct Component {
    std::uint16_t glyph;
    double scale_x, scale_y;    // how stb_truetype scales the component's extent, per axis
    double offset_x, offset_y;  // its offsets, scaled as stb_truetype scales them
  };
  std::vector<Component> components;
};

// The largest coordinate of one axis of a simple glyph, as stb_truetype
// decodes it: deltas of one byte (`short_bit`, its sign in `same_bit`) or
// two, summed, each point kept as 16 bits.
double coordinate_extent(Bytes g, std::size_t at, const std::vector<std::uint8_t>& flags, std::uint8_t short_bit,
                         std::uint8_t same_bit) {
  std::int32_t v = 0;
  double extent = 0;
  for (const std::uint8_t f : flags) {
    if (f & short_bit) {
      const std::int32_t d = g.u8(at++);
      v += (f & same_bit) ? d : -d;
    } else if (!(f & same_bit)) {
      v += g.i16(at);
      at += 2;
    }
    const std::int16_t stored = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    extent = std::max(extent, std::fabs(static_cast<double>(stored)));
  }
  return extent;
}

// A simple glyph: contour ends, instructions, flags, then x and y
// coordinates of one or two bytes each as the flags say; all inside the
// glyph's own bytes. stb_truetype starts a contour whose first point is off
// the curve from the point after it, which the last point does not have.
Status check_simple_glyph(Bytes g, int contours, GlyphShape& shape) {
  const std::size_t ends = 10;
  if (!g.has(ends, 2 * std::uint64_t(contours) + 2)) return fault("glyf: a glyph's contours past the glyph");
  const std::size_t instructions = g.u16(ends + 2 * contours);
  std::uint64_t at = ends + 2 * std::uint64_t(contours) + 2 + instructions;
  const std::size_t points = 1 + std::size_t{g.u16(ends + 2 * contours - 2)};
  std::vector<std::uint8_t> flags(points);
  std::uint8_t flag = 0, repeat = 0;
  for (std::size_t i = 0; i < points; ++i) {
    if (repeat == 0) {
      if (!g.has(at, 1)) return fault("glyf: a glyph's flags past the glyph");
      flag = g.u8(at++);
      if (flag & 8) {
        if (!g.has(at, 1)) return fault("glyf: a glyph's flags past the glyph");
        repeat = g.u8(at++);
      }
    } else {
      --repeat;
    }
    flags[i] = flag;
  }
  std::uint64_t x_bytes = 0, y_bytes = 0;
  for (const std::uint8_t f : flags) {
    x_bytes += (f & 2) ? 1 : (f & 16) ? 0 : 2;
    y_bytes += (f & 4) ? 1 : (f & 32) ? 0 : 2;
  }
  const std::uint64_t coordinate_bytes = x_bytes + y_bytes;
  if (!g.has(at, coordinate_bytes)) return fault("glyf: a glyph's coordinates past the glyph");
  shape.extent = std::max(coordinate_extent(g, at, flags, 2, 16), coordinate_extent(g, at + x_bytes, flags, 4, 32));
  // The contour starts as stb_truetype finds them.
  std::size_t next_start = 0;
  int contour = 0;
  for (std::size_t i = 0; i < points; ++i) {
    if (i != next_start) continue;
    if (!(flags[i] & 1)) {
      if (i + 1 >= points) return fault("glyf: a last contour of one point off the curve");
      if (flags[i + 1] & 1) ++i;
    }
    if (contour >= contours) break;
    next_start = 1 + std::size_t{g.u16(ends + 2 * contour)};
    ++contour;
  }
  shape.points = points + 2 * std::uint64_t(contours);
  return Status::success();
}

double f2dot14(Bytes g, std::size_t at) { return g.i16(at) / 16384.0; }

// A composite glyph: records of flags, component glyph, offsets and an
// optional scale, the last without "more components". stb_truetype places
// components by offsets only; a component placed by matching points it
// reads wrongly.
Status check_composite_glyph(Bytes g, GlyphShape& shape) {
  std::size_t at = 10;
  for (bool more = true; more;) {
    if (!g.has(at, 4)) return fault("glyf: a component past the glyph");
    const std::uint16_t flags = g.u16(at), glyph = g.u16(at + 2);
    at += 4;
    if (!(flags & 2)) return fault("glyf: a component placed by matching points");
    const std::size_t offsets = flags & 1 ? 4 : 2;
    if (!g.has(at, offsets)) return fault("glyf: a component past the glyph");
    const double dx = flags & 1 ? g.i16(at) : static_cast<std::int8_t>(g.u8(at));
    const double dy = flags & 1 ? g.i16(at + 2) : static_cast<std::int8_t>(g.u8(at + 1));
    at += offsets;
    double a = 1, b = 0, c = 0, d = 1;
    const std::size_t scale_bytes = flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0;
    if (!g.has(at, scale_bytes)) return fault("glyf: a component past the glyph");
    if (flags & 8) {
      a = d = f2dot14(g, at);
    } else if (flags & 0x40) {
      a = f2dot14(g, at), d = f2dot14(g, at + 2);
    } else if (flags & 0x80) {
      a = f2dot14(g, at), b = f2dot14(g, at + 2), c = f2dot14(g, at + 4), d = f2dot14(g, at + 6);
    }
    at += scale_bytes;
    // stb_truetype maps (x, y) to m (a x + c y + dx) and n (b x + d y + dy).
    const double m = std::sqrt(a * a + b * b), n = std::sqrt(c * c + d * d);
    shape.components.push_back({glyph, m * (std::fabs(a) + std::fabs(c)), n * (std::fabs(b) + std::fabs(d)),
                                 m * std::fabs(dx), n * std::fabs(dy)});
    more = flags & 0x20;
  }
  return Status::success();
}

Status check_glyph(Bytes g, GlyphShape& shape) {
  if (!g.has(0, 10)) return fault("glyf: a glyph shorter than its header");
  // stb_truetype sizes the glyph's bitmap from this box: sides out of order
  // give a negative width or height, which it rasterises into all the same.
  if (g.i16(2) > g.i16(6) || g.i16(4) > g.i16(8)) return fault("glyf: a glyph box with its sides out of order");
  const int contours = g.i16(0);
  if (contours > 0) return check_simple_glyph(g, contours, shape);
  // stb_truetype reads any negative count as a composite, not -1 only.
  if (contours < 0) return check_composite_glyph(g, shape);
  return Status::success();  // no outline: stb_truetype draws nothing
}

// stb_truetype computes scaled coordinates in single precision and converts
// them to 16 bits: a little room for its rounding.
constexpr double MAX_COORDINATE = 32766;

// Composites as stb_truetype expands them, one recursion per level: no
// cycle, no deeper than MAX_COMPONENT_DEPTH, no more than MAX_GLYPH_POINTS
// points, and coordinates that stay 16-bit after every scale (stb_truetype
// converts them back to 16 bits at each level). Components that name no
// glyph draw nothing.
Status check_components(std::vector<GlyphShape>& shapes) {
  enum class State : std::uint8_t { New, Open, Done };
  std::vector<State> state(shapes.size(), State::New);
  std::vector<int> depth(shapes.size(), 0);
  // The glyphs stb_truetype visits expanding each one, itself included; a
  // component naming no glyph, or an empty one, is a visit too.
  std::vector<std::uint64_t> visits(shapes.size(), 1);
  struct Visit {
    std::size_t glyph, next;
  };
  for (std::size_t root = 0; root < shapes.size(); ++root) {
    if (state[root] != State::New) continue;
    std::vector<Visit> stack{{root, 0}};
    state[root] = State::Open;
    while (!stack.empty()) {
      Visit& top = stack.back();
      GlyphShape& shape = shapes[top.glyph];
      if (top.next < shape.components.size()) {
        const std::size_t child = shape.components[top.next++].glyph;
        if (child >= shapes.size()) continue;
        if (state[child] == State::Open) return fault("glyf: a composite glyph that contains itself");
        if (state[child] == State::New) {
          if (stack.size() > MAX_COMPONENT_DEPTH) return fault("glyf: composite glyphs nested too deep");
          state[child] = State::Open;
          stack.push_back({child, 0});
        }
        continue;
      }
      if (!shape.components.empty()) {
        std::uint64_t points = 0, visited = 1;
        double extent = 0;
        for (const GlyphShape::Component& c : shape.components) {
          visited = std::min(visited + (c.glyph < shapes.size() ? visits[c.glyph] : 1), MAX_GLYPH_VISITS + 1);
          if (c.glyph >= shapes.size()) continue;
          const GlyphShape& part = shapes[c.glyph];
          points = std::min(points + part.points, MAX_GLYPH_POINTS + 1);
          depth[top.glyph] = std::max(depth[top.glyph], depth[c.glyph] + 1);
          const double x = c.scale_x * part.extent + c.offset_x, y = c.scale_y * part.extent + c.offset_y;
          extent = std::max({extent, x, y});
        }
        if (depth[top.glyph] > MAX_COMPONENT_DEPTH) return fault("glyf: composite glyphs nested too deep");
        if (points > MAX_GLYPH_POINTS) return fault("glyf: a composite glyph of too many points");
        if (visited > MAX_GLYPH_VISITS) return fault("glyf: a composite glyph of too many components");
        visits[top.glyph] = visited;
        if (extent > MAX_COORDINATE) return fault("glyf: a composite glyph scaled beyond 16-bit coordinates");
        shape.points = points;
        shape.extent = extent;
      }
      state[top.glyph] = State::Done;
      stack.pop_back();
    }
  }
  return Status::success();
}

Status check_truetype_outlines(const Tables& t, unsigned glyphs) {
  const std::uint16_t loca_format = t.head->u16(50);
  if (loca_format > 1) return fault("head: a loca format the rasteriser cannot read");
  const Bytes loca = *t.loca, glyf = *t.glyf;
  const std::size_t entry = loca_format == 0 ? 2 : 4;
  if (!loca.has(0, (std::uint64_t{glyphs} + 1) * entry)) return fault("loca: shorter than its glyph count");
  const auto offset = [&](std::size_t glyph) -> std::uint64_t {
    return loca_format == 0 ? 2 * std::uint64_t{loca.u16(2 * glyph)} : loca.u32(4 * glyph);
  };
  std::vector<GlyphShape> shapes(glyphs);
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    const std::uint64_t begin = offset(glyph), end = offset(glyph + 1);
    if (end < begin) return fault("loca: glyphs out of order");
    if (!glyf.has(begin, end - begin)) return fault("loca: a glyph past glyf");
    if (end == begin) continue;  // an empty glyph
    RETURN_IF_FAULT(check_glyph(glyf.part(begin, end - begin), shapes[glyph]));
  }
  return check_components(shapes);
}

// --- CFF ----------------------------------------------------------------

// A CFF INDEX: count, offset size, offsets (from 1, in order), data.
struct Index {
  std::uint64_t begin = 0, end = 0;  // in the CFF table
  std::uint32_t count = 0;
  unsigned offset_size = 0;
};

std::uint32_t read_offset(Bytes b, std::size_t at, unsigned size) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < size; ++i) v = v << 8 | b.u8(at + i);
  return v;
}

Expected<Index> read_index(Bytes cff, std::uint64_t at, const char* what) {
  const std::string where = std::string("CFF: the ") + what + " INDEX ";
  if (!cff.has(at, 2)) return fault(where + "is past the table");
  Index index{at, at + 2, cff.u16(at), 0};
  if (index.count == 0) return index;
  if (!cff.has(at, 3)) return fault(where + "is past the table");
  index.offset_size = cff.u8(at + 2);
  if (index.offset_size < 1 || index.offset_size > 4) return fault(where + "has an offset size outside 1 to 4");
  const std::uint64_t offsets = at + 3, data = offsets + (std::uint64_t{index.count} + 1) * index.offset_size;
  if (!cff.has(offsets, data - offsets)) return fault(where + "is past the table");
  std::uint32_t previous = 1;
  for (std::uint32_t i = 0; i <= index.count; ++i) {
    const std::uint32_t o = read_offset(cff, offsets + i * index.offset_size, index.offset_size);
    if ((i == 0 && o != 1) || o < previous) return fault(where + "has offsets out of order");
    previous = o;
  }
  if (!cff.has(data, previous - 1)) return fault(where + "is past the table");
  index.end = data + previous - 1;
  return index;
}

Bytes index_entry(Bytes cff, const Index& index, std::uint32_t i) {
  const std::size_t offsets = index.begin + 3;
  const std::uint64_t data = offsets + (std::uint64_t{index.count} + 1) * index.offset_size - 1;
  const std::uint32_t start = read_offset(cff, offsets + i * index.offset_size, index.offset_size);
  const std::uint32_t end = read_offset(cff, offsets + (i + 1) * index.offset_size, index.offset_size);
  return cff.part(data + start, end - start);
}

// A DICT read the way stb_truetype reads it: the operands before the first
// operator `key` (two-byte operators as 0x100 | second byte), as integers.
// Like stb_truetype it never reads past the DICT, reading 0 there.
class DictReader {
 public:
  explicit DictReader(Bytes dict) : b_(dict) {}

  std::vector<std::uint32_t> ints(int key, std::size_t count) {
    at_ = 0;
    while (at_ < b_.size) {
      const std::size_t start = at_;
      while (peek() >= 28) skip_operand();
      const std::size_t end = at_;
      int op = get();
      if (op == 12) op = get() | 0x100;
      if (op != key) continue;
      // The operands alone: an integer cut off by the operator reads 0s.
      DictReader operands(b_.part(start, end - start));
      std::vector<std::uint32_t> out;
      while (out.size() < count && operands.at_ < operands.b_.size) out.push_back(operands.integer());
      return out;
    }
    return {};
  }

 private:
  int peek() const { return at_ < b_.size ? b_.u8(at_) : 0; }
  int get() { return at_ < b_.size ? b_.u8(at_++) : 0; }
  std::uint32_t integer() {
    const int b0 = get();
    if (b0 >= 32 && b0 <= 246) return static_cast<std::uint32_t>(b0 - 139);
    if (b0 >= 247 && b0 <= 250) return static_cast<std::uint32_t>((b0 - 247) * 256 + get() + 108);
    if (b0 >= 251 && b0 <= 254) return static_cast<std::uint32_t>(-(b0 - 251) * 256 - get() - 108);
    std::uint32_t v = 0;
    const int bytes = b0 == 28 ? 2 : b0 == 29 ? 4 : 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<std::uint32_t>(get());
    return v;
  }
  void skip_operand() {
    if (peek() != 30) {
      integer();
      return;
    }
    at_ = std::min(at_ + 1, b_.size);
    while (at_ < b_.size) {
      const int v = get();
      if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
    }
  }

  Bytes b_;
  std::size_t at_ = 0;
};

std::uint32_t dict_int(Bytes dict, int key, std::uint32_t fallback) {
  const std::vector<std::uint32_t> v = DictReader(dict).ints(key, 1);
  return v.empty() ? fallback : v[0];
}

// A font DICT's Private DICT (operator 18: size, offset) and its local
// subrs (operator 19, from the Private DICT's start); an INDEX of no entries
// when there are none.
Expected<Index> check_private(Bytes cff, Bytes font_dict) {
  std::vector<std::uint32_t> where = DictReader(font_dict).ints(18, 2);
  where.resize(2, 0);
  const std::uint32_t size = where[0], offset = where[1];
  if (size == 0 || offset == 0) return Index{};
  if (!cff.has(offset, size)) return fault("CFF: a Private DICT past the table");
  const std::uint32_t subrs = dict_int(cff.part(offset, size), 19, 0);
  if (subrs == 0) return Index{};
  return read_index(cff, std::uint64_t{offset} + subrs, "local subrs");
}

// FDSelect: the font DICT of every glyph, format 0 (one byte per glyph) or 3
// (ranges), kept in `fd_of`.
Status check_fd_select(Bytes cff, std::uint64_t at, unsigned glyphs, std::uint32_t font_dicts,
                       std::vector<std::uint8_t>& fd_of) {
  fd_of.assign(glyphs, 0);
  if (!cff.has(at, 1)) return fault("CFF: FDSelect past the table");
  const std::uint8_t format = cff.u8(at);
  if (format == 0) {
    if (!cff.has(at + 1, glyphs)) return fault("CFF: FDSelect past the table");
    for (unsigned g = 0; g < glyphs; ++g) {
      if (cff.u8(at + 1 + g) >= font_dicts) return fault("CFF: FDSelect names a font DICT that does not exist");
      fd_of[g] = cff.u8(at + 1 + g);
    }
    return Status::success();
  }
  if (format != 3) return fault("CFF: an FDSelect format the rasteriser cannot read");
  if (!cff.has(at + 1, 4)) return fault("CFF: FDSelect past the table");
  const std::size_t ranges = cff.u16(at + 1);
  if (!cff.has(at + 5, 3 * std::uint64_t{ranges})) return fault("CFF: FDSelect past the table");
  std::vector<bool> covered(glyphs, false);
  std::uint32_t start = cff.u16(at + 3);
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::uint8_t fd = cff.u8(at + 5 + 3 * r);
    const std::uint32_t end = cff.u16(at + 6 + 3 * r);
    for (std::uint32_t g = start; g < end && g < glyphs; ++g) {
      if (covered[g]) continue;  // the first range that holds a glyph counts
      if (fd >= font_dicts) return fault("CFF: FDSelect names a font DICT that does not exist");
      covered[g] = true;
      fd_of[g] = fd;
    }
    start = end;
  }
  if (std::find(covered.begin(), covered.end(), false) != covered.end()) {
    return fault("CFF: FDSelect leaves a glyph without a font DICT");
  }
  return Status::success();
}

// --- CFF charstrings ----------------------------------------------------

// What a glyph's Type 2 program can reach: the charstrings, the global
// subrs, and the local subrs, of the top Private DICT or, with FDSelect, of
// each font DICT.
struct Programs {
  Bytes cff;
  Index charstrings, global;
  Index local;                     // without FDSelect
  std::vector<Index> fd_local;     // with FDSelect: per font DICT
  std::vector<std::uint8_t> fd_of;  // with FDSelect: each glyph's font DICT
};

// A program being run and where in it. Reads past its end give 0 and stay
// at the end, as stb_truetype's do.
struct Cursor {
  Bytes code;
  std::size_t at = 0;

  int get() { return at < code.size ? code.u8(at++) : 0; }
  void skip(std::size_t n) { at = n > code.size - at ? code.size : at + n; }
};

// The subroutine a call names: the operand plus the bias the INDEX's count
// gives; nothing when there is no such entry.
std::optional<Bytes> subroutine(Bytes cff, const Index& subrs, int n) {
  const int bias = subrs.count >= 33900 ? 32768 : subrs.count >= 1240 ? 1131 : 107;
  const std::int64_t i = std::int64_t{n} + bias;
  if (i < 0 || i >= subrs.count) return std::nullopt;
  return index_entry(cff, subrs, static_cast<std::uint32_t>(i));
}

// A number of a charstring, decoded as stb_truetype decodes it (b0 is 28,
// 32 to 254, or 255 for 16.16 fixed point).
float charstring_number(Cursor& c, int b0) {
  if (b0 == 255) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint32_t>(c.get());
    return static_cast<float>(static_cast<std::int32_t>(v)) / 0x10000;
  }
  if (b0 == 28) {
    const int hi = c.get();
    return static_cast<float>(static_cast<std::int16_t>(hi << 8 | c.get()));
  }
  if (b0 <= 246) return static_cast<float>(b0 - 139);
  const int b1 = c.get();
  return static_cast<float>(b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108);
}

// The operands a path operator needs before stb_truetype draws anything;
// 0 for an operator that is not one.
int path_operands(int op) {
  switch (op) {
    case 0x04: case 0x06: case 0x07: case 0x16: return 1;
    case 0x05: case 0x15: return 2;
    case 0x08: return 6;
    case 0x1A: case 0x1B: case 0x1E: case 0x1F: return 4;
    case 0x18: case 0x19: return 8;
    case 0x122: return 7;
    case 0x123: return 13;
    case 0x124: return 9;
    case 0x125: return 11;
    default: return 0;
  }
}

// Runs a glyph's program the way stb_truetype's interpreter follows it
// (numbers, stems and hint masks, subroutine calls and returns, path
// operators, endchar), without drawing: it only counts. stb_truetype bounds
// the nesting of calls, not their number, so a few subroutines calling each
// other many times over take it exponentially long and overflow its int
// count of vertices. Where stb_truetype gives up on a program (too few
// operands, an unknown operator, a missing subroutine) the walk ends too:
// nothing more is read. `budget` is what is left of the face's operations.
Status walk_charstring(const Programs& p, std::uint32_t glyph, std::uint64_t& budget) {
  Cursor c{index_entry(p.cff, p.charstrings, glyph)};
  const Index& local = p.fd_of.empty() ? p.local : p.fd_local[p.fd_of[glyph]];
  Cursor calls[10];
  int depth = 0, sp = 0, mask_bits = 0;
  bool in_header = true;
  float stack[48];
  std::uint64_t operations = 0, vertices = 0;
  while (c.at < c.code.size) {
    if (++operations > MAX_CHARSTRING_OPERATIONS) return fault("CFF: a glyph's charstring runs too long");
    if (budget == 0) return fault("CFF: the charstrings run too long altogether");
    --budget;
    int op = c.get();
    if (op == 0x0C) op = 0x100 | c.get();
    bool clear = true;
    if (const int needed = path_operands(op); needed > 0) {
      if (sp < needed) return Status::success();
      if (op == 0x04 || op == 0x15 || op == 0x16) in_header = false;
      vertices += static_cast<std::uint64_t>(sp) + 2;  // at most one per operand, a move closes the last contour
      if (vertices > MAX_GLYPH_POINTS) return fault("CFF: a glyph of too many points");
    } else if (op == 0x01 || op == 0x03 || op == 0x12 || op == 0x17) {
      mask_bits += sp / 2;
    } else if (op == 0x13 || op == 0x14) {
      if (in_header) mask_bits += sp / 2;  // an implicit vstem
      in_header = false;
      c.skip(static_cast<std::size_t>(mask_bits + 7) / 8);
    } else if (op == 0x0A || op == 0x1D) {
      if (sp < 1 || depth >= 10) return Status::success();
      const int n = static_cast<int>(stack[--sp]);
      calls[depth++] = c;
      const std::optional<Bytes> called = subroutine(p.cff, op == 0x0A ? local : p.global, n);
      if (!called || called->size == 0) return Status::success();
      c = Cursor{*called};
      clear = false;
    } else if (op == 0x0B) {
      if (depth == 0) return Status::success();
      c = calls[--depth];
      clear = false;
    } else if (op == 0x0E) {
      return Status::success();
    } else if (op == 28 || (op >= 32 && op <= 255)) {
      if (sp >= 48) return Status::success();
      stack[sp++] = charstring_number(c, op);
      clear = false;
    } else {
      return Status::success();  // reserved, or an escape stb_truetype does not run
    }
    if (clear) sp = 0;
  }
  return Status::success();
}

// stb_truetype reads the CFF table as if it were 512 MiB long: everything it
// follows is checked against the table's real length here.
Status check_cff(Bytes cff, unsigned glyphs) {
  if (!cff.has(0, 3)) return fault("CFF: the header is past the table");
  Expected<Index> names = read_index(cff, cff.u8(2), "name");
  if (!names.ok()) return names.status();
  Expected<Index> top = read_index(cff, names.value().end, "top DICT");
  if (!top.ok()) return top.status();
  if (top.value().count == 0) return fault("CFF: no top DICT");
  Expected<Index> strings = read_index(cff, top.value().end, "string");
  if (!strings.ok()) return strings.status();
  Expected<Index> global = read_index(cff, strings.value().end, "global subrs");
  if (!global.ok()) return global.status();

  Programs p;
  p.cff = cff;
  p.global = global.value();
  const Bytes top_dict = index_entry(cff, top.value(), 0);
  const std::uint32_t charstrings = dict_int(top_dict, 17, 0), charstring_type = dict_int(top_dict, 0x106, 2);
  const std::uint32_t fd_array = dict_int(top_dict, 0x124, 0), fd_select = dict_int(top_dict, 0x125, 0);
  Expected<Index> local = check_private(cff, top_dict);
  if (!local.ok()) return local.status();
  p.local = local.value();
  if (charstring_type != 2 || charstrings == 0) return fault("CFF: not Type 2 charstrings");
  if (fd_array != 0) {
    if (fd_select == 0) return fault("CFF: FDArray without FDSelect");
    Expected<Index> font_dicts = read_index(cff, fd_array, "FDArray");
    if (!font_dicts.ok()) return font_dicts.status();
    for (std::uint32_t i = 0; i < font_dicts.value().count; ++i) {
      Expected<Index> subrs = check_private(cff, index_entry(cff, font_dicts.value(), i));
      if (!subrs.ok()) return subrs.status();
      p.fd_local.push_back(subrs.value());
    }
    RETURN_IF_FAULT(check_fd_select(cff, fd_select, glyphs, font_dicts.value().count, p.fd_of));
  }
  Expected<Index> outlines = read_index(cff, charstrings, "charstrings");
  if (!outlines.ok()) return outlines.status();
  if (outlines.value().count < glyphs) return fault("CFF: fewer charstrings than glyphs");
  p.charstrings = outlines.value();
  std::uint64_t budget = MAX_FACE_CHARSTRING_OPERATIONS;
  for (std::uint32_t glyph = 0; glyph < glyphs; ++glyph) RETURN_IF_FAULT(walk_charstring(p, glyph, budget));
  return Status::success();
}

}  // namespace

Status check_font_tables(std::span<const std::uint8_t> bytes, std::size_t face_offset) {
  const Bytes file{bytes.data(), bytes.size()};
  Expected<Tables> read = read_directory(file, face_offset);
  if (!read.ok()) return read.status();
  const Tables& t = read.value();
  RETURN_IF_FAULT(check_fixed_headers(t));
  // Without maxp stb_truetype takes the largest glyph count there is.
  const unsigned glyphs = t.maxp ? t.maxp->u16(4) : 0xFFFF;
  RETURN_IF_FAULT(check_cmap(*t.cmap, glyphs));
  RETURN_IF_FAULT(check_hmtx(*t.hhea, *t.hmtx, glyphs));
  return t.glyf ? check_truetype_outlines(t, glyphs) : check_cff(*t.cff, glyphs);
}

}  // namespace setup
