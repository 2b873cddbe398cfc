/*
 * Turns measured error samples into plots: an SVG line plot, an SVG colour map over two arguments
 * or an argument and an order, and a line plot drawn in plain characters. The line plots first
 * scan all series for the largest error, because one error scale has to serve them all. Samples
 * are then reduced to the worst error per column or cell, so dense data keeps its peaks. Samples
 * flagged as wrong class are kept out of the error marks and shown separately, as marks along the
 * top or as black cells.
 */
#include "plot.h"

#include <cstring>

namespace accuracy {

std::string TickLabel(double v) {
  char t[32];
  const double e = std::log10(std::fabs(v));
  // Powers of ten from 1e4 up and 1e-4 down get the short form: 1e-5 prints as "1e-5", where %g
  // would give "1e-05". Zero has a logarithm of minus infinity, so the v != 0 test must keep it
  // away from the cast to int.
  if (v != 0 && std::fabs(e) > 3.5 && e == std::round(e))
    std::snprintf(t, sizeof t, "%s1e%d", v < 0 ? "-" : "", static_cast<int>(std::round(e)));
  else
    std::snprintf(t, sizeof t, "%g", v);
  return t;
}

// Rounds a positive step up to 1, 2, 5 or 10 times a power of ten: 3 becomes 5, and 0.07 becomes
// 0.1. The small tolerance keeps a step that rounding left just above 2 from jumping to 5.
double NiceStep(double step) {
  const double p = std::pow(10.0, std::floor(std::log10(step)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= step * (1 - 1e-12)) return m * p;
  return 10 * p;
}

namespace {

// The entries of a legend under a plot, laid out from `left` and wrapped before `right`: each entry's
// x and line.
struct LegendPlace {
  double x;
  int line;
};
std::vector<LegendPlace> LayOutLegend(const std::vector<std::string> &names, double left, double right) {
  std::vector<LegendPlace> places;
  double x = left;
  int line = 0;
  for (const std::string &name : names) {
    // An estimate of the room taken: 14 for the swatch, 6.5 per character and 16 as a gap. A
    // 20-character name takes 160, so between 70 and 660 three fit, at 70, 230 and 390, and a
    // fourth wraps.
    const double width = 14 + 6.5 * static_cast<double>(name.size()) + 16;
    // An entry already at the left edge never wraps, so a name wider than the whole line doesn't
    // leave an empty line before it.
    if (x > left && x + width > right) x = left, ++line;
    places.push_back({x, line});
    x += width;
  }
  return places;
}

}  // namespace

void WriteLinePlot(const std::string &file, const std::string &title, const Range &range,
                   const std::vector<Series> &series, const LinePlotLegend &legend) {
  std::vector<std::string> entries;
  bool wrong_class = false;
  for (const Series &one : series) {
    entries.push_back(one.name);
    for (const Sample &s : *one.samples) wrong_class = wrong_class || s.wrong_class;
  }
  // This entry must come after all the series: the drawing loop tells it from them by its index.
  if (wrong_class) entries.push_back("wrong class (the marks along the top)");
  const std::vector<LegendPlace> places = LayOutLegend(entries, 70, 660);
  // The height has to be known before the SVG is opened. Two legend lines give 332, with baselines
  // at 300 and 316.
  const int legend_lines = legend.below && !places.empty() ? places.back().line + 1 : 0;
  Svg svg(file, 680, 300 + 16 * legend_lines);
  if (!svg) return;
  const Axis axis{range};
  double largest = 0;
  for (const Series &one : series)
    for (const Sample &s : *one.samples) largest = std::max(largest, s.error);
  const ErrorAxis error(largest);
  const Frame frame{70, 50, 580, 200};
  svg.Text(10, 18, title);
  frame.Draw(svg, axis.Ticks(), error.Ticks(), axis.Describe("x"), "ulps");
  const int columns = static_cast<int>(frame.width);
  for (const Series &one : series) {
    const std::vector<Sample> &plotted = *one.samples;
    // One more slot than columns, since t from 0 to 1 rounds to 0 through 580. The pointers refer
    // into the series' own samples, so a maximum is later drawn at its exact x.
    std::vector<const Sample *> column_max(columns + 1, nullptr);
    // Thins the dots of large series: 2000 samples give a step of 5 and about 400 dots. The column
    // maxima are drawn regardless, so thinning can't hide a peak.
    const size_t step = std::max<size_t>(1, plotted.size() / 400);
    for (size_t i = 0; i < plotted.size(); ++i) {
      const Sample &s = plotted[i];
      const double t = axis.At(s.x);
      if (s.wrong_class) {
        svg.Line(frame.X(t), frame.top - 6, frame.X(t), frame.top - 1, "black");
        continue;
      }
      const Sample *&m = column_max[static_cast<size_t>(std::lround(t * columns))];
      if (!m || s.error > m->error) m = &s;
      if (i % step == 0) svg.Dot(frame.X(t), frame.Y(error.At(s.error)), one.colour);
    }
    for (const Sample *m : column_max)
      if (m) svg.Dot(frame.X(axis.At(m->x)), frame.Y(error.At(m->error)), one.colour);
  }
  if (legend.below) {
    for (size_t k = 0; k < entries.size(); ++k) {
      const double x = places[k].x, y = 300 + 16 * places[k].line;
      if (k < series.size()) svg.Box(x, y - 9, 10, 10, series[k].colour);
      else svg.Line(x + 5, y - 10, x + 5, y - 1, "black");
      svg.Text(x + 14, y, entries[k]);
    }
  } else if (series.size() > 1) {
    // Here the legend is a single unwrapped row between title and frame, and a lone series gets
    // none.
    double x = 250;
    for (const Series &one : series) {
      svg.Box(x, 28, 10, 10, one.colour);
      svg.Text(x + 14, 37, one.name);
      x += 14 + 6.5 * static_cast<double>(one.name.size()) + 16;
    }
  }
}

void WriteMapPlot(const std::string &file, const std::string &title, const Range &r, bool order,
                  const std::vector<Sample> &samples) {
  Svg svg(file, 680, 510);
  if (!svg) return;
  const Axis across{r};
  // Half an order of margin at both ends puts whole orders inside their rows instead of on the
  // edges: orders 0 to 3 span -0.5 to 3.5, shared by 4 rows.
  const Axis up{order ? Range{r.order - 0.5, r.order_hi + 0.5, false, false, 1} : r};
  const Frame frame{70, 50, 400, 400};
  svg.Text(10, 18, title);
  std::vector<Tick> up_ticks = up.Ticks();
  if (order) {  // orders are integers: ticks at whole orders only
    up_ticks.clear();
    const double step = NiceStep((r.order_hi - r.order) / 8.0);
    // Starts at the first multiple of the step within the range: orders 3 to 40 give a step of 5
    // and ticks from 5 to 40.
    for (double n = std::ceil(r.order / step) * step; n <= r.order_hi; n += step)
      up_ticks.push_back({up.At(n), TickLabel(n)});
  }
  frame.Draw(svg, across.Ticks(), up_ticks, across.Describe(order ? "x" : "the first argument"),
             order ? "n" : "the second argument (same range)");
  // Must stay in ascending order, because a cell takes the first band that holds it: 3 lands in
  // "<= 4". The infinite last bound catches everything larger.
  static const struct {
    double up_to;
    const char *colour, *label;
  } kBands[] = {{0.5, "#d9f0d3", "<= 0.5"},  {1, "#a6dba0", "<= 1"},     {4, "#fee08b", "<= 4"},
                {100, "#fdae61", "<= 100"}, {1e4, "#f46d43", "<= 1e4"}, {HUGE_VAL, "#a50026", "> 1e4"}};
  const int cells = order ? r.order_hi - r.order + 1 : 50;
  const int columns = 50;
  std::vector<double> worst(static_cast<size_t>(cells * columns), -1);  // -1: empty, -2: wrong class
  for (const Sample &s : samples) {
    // The clamp puts a sample at the very end of the range, where the product is 50, into the last
    // column, 49.
    const int c = std::clamp(static_cast<int>(across.At(s.x) * columns), 0, columns - 1);
    const int k = std::clamp(static_cast<int>(up.At(s.y) * cells), 0, cells - 1);
    double &w = worst[static_cast<size_t>(k * columns + c)];
    // Wrong class is sticky: once a cell holds -2, no later error replaces it.
    if (s.wrong_class) w = -2;
    else if (w != -2) w = std::max(w, s.error);
  }
  const double cw = frame.width / columns, ch = frame.height / cells;
  for (int k = 0; k < cells; ++k)
    for (int c = 0; c < columns; ++c) {
      const double w = worst[static_cast<size_t>(k * columns + c)];
      if (w == -1) continue;
      // Stays black for -2, which the w >= 0 test keeps out of every band.
      const char *colour = "black";
      for (const auto &b : kBands)
        if (w >= 0 && w <= b.up_to) {
          colour = b.colour;
          break;
        }
      // SVG y grows downwards, so row 0 is drawn at the bottom. The extra 0.05 makes neighbours
      // overlap and hides seams.
      svg.Box(frame.left + c * cw, frame.top + (cells - 1 - k) * ch, cw + 0.05, ch + 0.05, colour);
    }
  double y = frame.top;
  svg.Text(frame.left + frame.width + 30, y, "ulps");
  for (const auto &b : kBands) {
    y += 20;
    svg.Box(frame.left + frame.width + 30, y - 10, 14, 12, b.colour);
    svg.Text(frame.left + frame.width + 50, y, b.label);
  }
  y += 20;
  svg.Box(frame.left + frame.width + 30, y - 10, 14, 12, "black");
  svg.Text(frame.left + frame.width + 50, y, "wrong class");
}

// Width and height must be at least 1, or the clamps to width - 1 and height - 1 have no valid
// range.
std::string TextPlot(const Range &range, const std::vector<Series> &series, int width, int height) {
  const Axis axis{range};
  double largest = 0;
  for (const Series &one : series)
    for (const Sample &s : *one.samples) largest = std::max(largest, s.error);
  const ErrorAxis error(largest);
  std::vector<std::string> grid(static_cast<size_t>(height), std::string(static_cast<size_t>(width), ' '));
  std::string top(static_cast<size_t>(width), ' ');
  for (const Series &one : series) {
    std::vector<double> column_max(static_cast<size_t>(width), -1);
    for (const Sample &s : *one.samples) {
      const int c = std::clamp(static_cast<int>(std::lround(axis.At(s.x) * (width - 1))), 0, width - 1);
      if (s.wrong_class) top[static_cast<size_t>(c)] = '!';
      else column_max[static_cast<size_t>(c)] = std::max(column_max[static_cast<size_t>(c)], s.error);
    }
    for (int c = 0; c < width; ++c) {
      const double e = column_max[static_cast<size_t>(c)];
      if (e < 0) continue;
      const int row = std::clamp(static_cast<int>(std::lround(error.At(e) * (height - 1))), 0, height - 1);
      // Row 0 of the grid is the top line, hence the flip. Where series share a cell, the later
      // one's mark wins.
      grid[static_cast<size_t>(height - 1 - row)][static_cast<size_t>(c)] = one.mark;
    }
  }
  // The error ticks label the rows they fall on; the argument ticks stand under their columns.
  std::vector<std::string> labels(static_cast<size_t>(height));
  for (const Tick &t : error.Ticks())
    labels[static_cast<size_t>(height - 1 - std::clamp(static_cast<int>(std::lround(t.at * (height - 1))), 0, height - 1))] = t.label;
  std::string out;
  auto line = [&](const std::string &label, char edge, const std::string &body) {
    char head[16];
    // The head is 10 characters wide for labels of up to 8, so plot column c stands at text column
    // 10 + c; the tick labels below rely on this.
    std::snprintf(head, sizeof head, "%8s %c", label.c_str(), edge);
    out += head + body;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
  };
  line("ulps", ' ', top);
  for (int k = 0; k < height; ++k) line(labels[static_cast<size_t>(k)], '|', grid[static_cast<size_t>(k)]);
  line("", '+', std::string(static_cast<size_t>(width), '-'));
  // Ten of the extra characters match the head, and six let a label run past the right edge.
  std::string under(static_cast<size_t>(width) + 16, ' ');
  for (const Tick &t : axis.Ticks()) {
    const size_t c = static_cast<size_t>(std::clamp(static_cast<int>(std::lround(t.at * (width - 1))), 0, width - 1));
    // Centres the label under its column: 5 characters at column 30 start at 38. The comparison
    // avoids unsigned wrap-around near the left edge.
    const size_t at = 10 + c >= t.label.size() / 2 ? 10 + c - t.label.size() / 2 : 0;
    // A label that would overrun the line, overlap an earlier one or touch its end is dropped
    // whole.
    bool free = at + t.label.size() <= under.size() && (at == 0 || under[at - 1] == ' ');
    for (size_t i = 0; free && i < t.label.size(); ++i) free = under[at + i] == ' ';
    if (free) under.replace(at, t.label.size(), t.label);
  }
  while (!under.empty() && under.back() == ' ') under.pop_back();
  out += under + "\n";
  out += std::string(10, ' ') + axis.Describe("x") + "\n";
  return out;
}

}  // namespace accuracy
