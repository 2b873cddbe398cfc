// The accuracy report's plots of the error against the argument: SVG files (a line plot for one
// argument, a map over two) and a plot in text for a terminal. Shared by the accuracy report and
// numcalc's comparison mode (no MPFR needed).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sampling.h"

namespace accuracy {

// The label of a tick: a power of ten as 1e<k> beyond the thousands, other values as %g.
std::string TickLabel(double v);
// 1, 2 or 5 times a power of ten, the first at or above `step` (for count >= 1 units: 1, 2, 5, 10 ...).
double NiceStep(double step);

struct Tick {
  double at;  // 0 to 1 along the axis
  std::string label;
};

// An argument axis: a range drawn along 0 to 1. A linear range of either sign spans -hi to hi; a
// logarithmic one spans lo to hi in log10 |x|, and of either sign puts the negative half mirrored on the
// left (-hi at the far left, -lo and lo either side of a small gap in the middle). Ticks: round values
// on a linear axis, decades on a logarithmic one.
struct Axis {
  Range r;

  double Log(double x) const {
    const double a = std::clamp(std::fabs(x), r.lo, r.hi);
    return (std::log10(a) - std::log10(r.lo)) / (std::log10(r.hi) - std::log10(r.lo));
  }
  double Start() const { return r.either_sign ? -r.hi : r.lo; }
  double At(double x) const {
    if (!r.logarithmic) return (x - Start()) / (r.hi - Start());
    if (!r.either_sign) return Log(x);
    return std::signbit(x) ? 0.48 * (1 - Log(x)) : 0.52 + 0.48 * Log(x);
  }
  std::vector<Tick> Ticks() const {
    std::vector<Tick> ticks;
    if (!r.logarithmic) {
      const double step = NiceStep((r.hi - Start()) / 8);
      for (double v = std::ceil(Start() / step) * step; v <= r.hi * (1 + 1e-12); v += step)
        ticks.push_back({At(v), TickLabel(std::fabs(v) < step * 1e-9 ? 0.0 : v)});
      return ticks;
    }
    const double d0 = std::ceil(std::log10(r.lo) - 1e-9), d1 = std::floor(std::log10(r.hi) + 1e-9);
    const double step = std::max(1.0, NiceStep((d1 - d0) / (r.either_sign ? 3 : 8)));
    for (double d = std::ceil(d0 / step) * step; d <= d1; d += step) {
      const double v = std::pow(10.0, d);
      ticks.push_back({At(v), TickLabel(v)});
      if (r.either_sign) ticks.push_back({At(-v), TickLabel(-v)});
    }
    return ticks;
  }
  std::string Describe(const char *name) const {
    char t[96];
    std::snprintf(t, sizeof t, "%s%s in %s[%g, %g]", r.logarithmic ? "log scale, " : "", name,
                  r.either_sign ? "+-" : "", r.lo, r.hi);
    return t;
  }
};

// The error axis: log10(1 + ulps) from 0 to the decade at or above the largest error, ticks at 0 and
// at decades.
struct ErrorAxis {
  double top;
  explicit ErrorAxis(double largest) : top(std::pow(10.0, std::ceil(std::log10(std::max(largest, 1.0))))) {}
  double At(double ulps) const { return std::log10(1 + ulps) / std::log10(1 + top); }
  std::vector<Tick> Ticks() const {
    std::vector<Tick> ticks;
    if (top <= 1000) ticks.push_back({0, "0"});  // beside many decades 0 and 1 would overlap
    const double decades = std::log10(top), step = NiceStep(std::max(1.0, decades / 8));
    for (double d = 0; d <= decades; d += step) ticks.push_back({At(std::pow(10.0, d)), TickLabel(std::pow(10.0, d))});
    return ticks;
  }
};

class Svg {
 public:
  Svg(const std::string &file, double w, double h) : f_(std::fopen(file.c_str(), "w")) {
    if (!f_) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return;
    }
    std::fprintf(f_, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" font-family=\"sans-serif\" "
                     "font-size=\"11\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n", w, h);
  }
  ~Svg() {
    if (!f_) return;
    std::fprintf(f_, "</svg>\n");
    std::fclose(f_);
  }
  explicit operator bool() const { return f_ != nullptr; }
  void Line(double x1, double y1, double x2, double y2, const char *colour) {
    std::fprintf(f_, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\"/>\n", x1, y1, x2, y2, colour);
  }
  void Text(double x, double y, const std::string &text, const char *anchor = "start") {
    std::string escaped;
    for (char c : text) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    std::fprintf(f_, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\">%s</text>\n", x, y, anchor, escaped.c_str());
  }
  void Dot(double x, double y, const char *colour) {
    std::fprintf(f_, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.2\" fill=\"%s\"/>\n", x, y, colour);
  }
  void Box(double x, double y, double w, double h, const char *colour) {
    std::fprintf(f_, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"/>\n", x, y, w, h, colour);
  }

 private:
  FILE *f_;
};

// The plot frame: the area [left, left + width] x [top, top + height], a horizontal axis with its ticks
// below and a vertical one with its ticks on the left, light grid lines at the ticks.
struct Frame {
  double left, top, width, height;
  double X(double t) const { return left + t * width; }
  double Y(double t) const { return top + (1 - t) * height; }
  void Draw(Svg &svg, const std::vector<Tick> &across, const std::vector<Tick> &up, const std::string &across_title,
            const std::string &up_title) const {
    for (const Tick &t : across) {
      svg.Line(X(t.at), top, X(t.at), top + height, "#e0e0e0");
      svg.Line(X(t.at), top + height, X(t.at), top + height + 4, "black");
      svg.Text(X(t.at), top + height + 15, t.label, "middle");
    }
    for (const Tick &t : up) {
      svg.Line(left, Y(t.at), left + width, Y(t.at), "#e0e0e0");
      svg.Line(left - 4, Y(t.at), left, Y(t.at), "black");
      svg.Text(left - 6, Y(t.at) + 4, t.label, "end");
    }
    svg.Line(left, top + height, left + width, top + height, "black");
    svg.Line(left, top, left, top + height, "black");
    svg.Text(X(0.5), top + height + 30, across_title, "middle");
    svg.Text(12, top - 12, up_title);
  }
};

// One set of samples drawn in one colour (SVG) or with one mark (text), under a name for the legend.
struct Series {
  std::string name;
  const char *colour;
  char mark;
  const std::vector<Sample> *samples;
};

// How a line plot names what it shows. By default (the accuracy report's plots) a legend above the plot
// names the series when there are several. legend_below: a legend under the plot that names every
// series, one alone too, wrapped over as many lines as it takes, and, when any sample is of the wrong
// class, what the black marks along the top are.
struct LinePlotLegend {
  bool below = false;
};

// One-argument functions: the error against the argument over the range. Every pixel column shows its
// largest error, and a spread of the other samples shows where most of them lie; results of the wrong
// class are black marks along the top. A legend names the series when there are several.
void WriteLinePlot(const std::string &file, const std::string &title, const Range &range,
                   const std::vector<Series> &series, const LinePlotLegend &legend = {});

// Two-argument functions: a map over both arguments, each cell coloured by the largest error of its
// samples (black: a result of the wrong class). order: the second argument is an integer order from
// range.order to range.order_hi (jn, yn), otherwise it is drawn from the range as the first.
void WriteMapPlot(const std::string &file, const std::string &title, const Range &range, bool order,
                  const std::vector<Sample> &samples);

// The line plot in text, width by height characters of plot area with the axes and their labels: each
// cell shows the mark of the last series whose largest error in that column falls in it; '!' along the
// top marks results of the wrong class.
std::string TextPlot(const Range &range, const std::vector<Series> &series, int width, int height);

}  // namespace accuracy
