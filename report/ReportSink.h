#pragma once

namespace kestra {

enum class TotalsKind { local, remote };

// Where one report goes. The report composes every text (each begins with the hidden
// line feed) and calls these in report order; a sink only places what it is given.
// The texts share storage that the next call reuses: use or copy them before returning.
class ReportSink {
public:
    virtual ~ReportSink() = default;

    // Unit caption ("\n%s %s" of entry 44 and the unit's name), column captions, unit ruler.
    virtual void head(const char* unitCaption, const char* captions, const char* ruler) = 0;
    // A composed and filled drive line without ">" marks; the flags tell which marks it earns.
    virtual void driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal) = 0;
    // A composed totals line (entry 31 or 32); separator is entry 23.
    virtual void totalsLine(const char* separator, const char* line, TotalsKind kind) = 0;
    // The composed grand total line (entry 28), no columns blanked yet.
    virtual void grandTotalLine(const char* separator, char* line) = 0;
};

} // namespace kestra
