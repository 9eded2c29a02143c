// Draws the program's icon, a disk whose used part is green like the gauge's ribbon: the images
// of the pointer resource (the three of the template, and the sizes a window's icon property
// carries, 16 to 64 pixels) as palettes and pixel indices for the program to carry, each also as
// a PNG (transparent pixels are the mask); and the desktop theme's icons in full colour, at every
// size the hicolor theme looks up and as a scalable picture, in OUTPUT_DIR/hicolor.
//
//   kestra_draw_icon OUTPUT_DIR SOURCE_FILE

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct Colour {
    double r, g, b;
};

// One image of the pointer resource. colours picks the palette and, above 16, turns on the
// shading.
struct Design {
    const char* file;
    int size;
    int colours;   // 16 or 256
    double aspect; // vertical squeeze: 640 x 350 displays have tall pixels
    int samples;   // per pixel and axis; 1 keeps the 16-colour images crisp
};

// The used sector covers 0.7 of the turn, 252 degrees clockwise from the top. scalablePicture()
// relies on this being more than half.
constexpr double usedShare = 0.7;
// A share of the image's width, so the disk leaves a margin of 0.03 on the left and on the right.
constexpr double diskRadius = 0.47;

// These take places 0 to 15 in both palettes. The colour cube repeats some of them, and nearest()
// then settles on the entry here because it keeps the lower index.
std::vector<QRgb> vgaPalette()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// 216 steps of the colour cube, the 16 VGA colours and 23 greys; the last entry is clear.
std::vector<QRgb> richPalette()
{
    std::vector<QRgb> palette = vgaPalette();
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                palette.push_back(qRgb(r * 51, g * 51, b * 51));
            }
        }
    }
    // 16 + 216 = 232 entries are taken, so 23 greys from 14 to 234 fill the palette up to 255.
    // That leaves index 255, the last one a byte can hold, for the clear entry that draw() adds.
    for (int grey = 1; palette.size() < 255; ++grey) {
        palette.push_back(qRgb(grey * 10 + 4, grey * 10 + 4, grey * 10 + 4));
    }
    return palette;
}

// The picture at a point of the unit square (y downwards); alpha 0 outside the disk.
bool paint(double x, double y, double aspect, bool shaded, Colour& colour)
{
    // Offsets are scaled so that the rim lies at distance 1. An aspect below 1 shortens only the
    // vertical radius: 350/480 makes it about 0.343 instead of 0.47.
    double dx = (x - 0.5) / diskRadius;
    double dy = (y - 0.5) / (diskRadius * aspect);
    double distance = std::sqrt(dx * dx + dy * dy);
    if (distance > 1.0) {
        // colour is left untouched here, so callers may add it up only after a true result.
        return false;
    }
    // Light falls from the upper left: the term runs from 0.25 at that rim through 0 at the centre
    // to -0.25 at the lower right.
    double light = shaded ? 0.25 * (-dx - dy) / std::sqrt(2.0) : 0.0;
    // With the arguments this way round the angle is 0 at the top and grows clockwise. The right
    // is a quarter turn; the left comes out negative and is lifted to three quarters.
    double angle = std::atan2(dx, -dy);
    if (angle < 0) {
        angle += 2 * std::numbers::pi;
    }
    bool used = angle < usedShare * 2 * std::numbers::pi;
    // The rings are tested in a fixed order: once rim and hub are gone, the tests below need only
    // an upper bound, and the sectors are left with 0.36 to 0.88.
    if (distance > 0.88 || distance < 0.12) {
        colour = {0, 0, 0};
    } else if (distance < 0.3) {
        colour = {1, 1, 1};
    } else if (distance < 0.36) {
        colour = {0.5, 0.5, 0.5};
    } else if (used) {
        // Blue appears only where light is positive, which tints the lit side; on the dark side
        // the clamp holds it at 0.
        colour = {0, std::clamp(0.85 + light, 0.0, 1.0), std::clamp(light * 0.6, 0.0, 1.0)};
    } else {
        double grey = std::clamp(0.78 + light, 0.0, 1.0);
        colour = {grey, grey, grey};
    }
    return true;
}

int nearest(const std::vector<QRgb>& palette, int count, const Colour& colour)
{
    int best = 0;
    double bestDistance = 1e9;
    for (int index = 0; index < count; ++index) {
        double r = qRed(palette[index]) / 255.0 - colour.r;
        double g = qGreen(palette[index]) / 255.0 - colour.g;
        double b = qBlue(palette[index]) / 255.0 - colour.b;
        double distance = r * r + g * g + b * b;
        // Strictly less, so the first of several equal entries wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
    }
    return best;
}

QImage draw(const Design& design)
{
    std::vector<QRgb> palette = design.colours == 16 ? vgaPalette() : richPalette();
    // Taken before the clear entry is added, so it is both that entry's index, 16 or 255, and the
    // number of opaque colours before it.
    int clear = static_cast<int>(palette.size());
    palette.push_back(qRgba(0, 0, 0, 0));
    QImage image(design.size, design.size, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
    for (int row = 0; row < design.size; ++row) {
        for (int column = 0; column < design.size; ++column) {
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < design.samples; ++sy) {
                for (int sx = 0; sx < design.samples; ++sx) {
                    // Samples sit at the centres of their cells: four per axis fall at 0.125,
                    // 0.375, 0.625 and 0.875 of the pixel, a single one at 0.5.
                    double x = (column + (sx + 0.5) / design.samples) / design.size;
                    double y = (row + (sy + 0.5) / design.samples) / design.size;
                    Colour sample{};
                    if (paint(x, y, design.aspect, design.colours > 16, sample)) {
                        sum = {sum.r + sample.r, sum.g + sample.g, sum.b + sample.b};
                        ++covered;
                    }
                }
            }
            int index = clear;
            // The mask has no half-tones: a pixel is opaque from half coverage on, 8 of 16
            // samples. The test also fails for no coverage, so the mean never divides by 0.
            if (covered * 2 >= design.samples * design.samples) {
                Colour mean{sum.r / covered, sum.g / covered, sum.b / covered};
                // Passing clear as the count keeps the transparent entry out of the search; its
                // red, green and blue equal black's.
                index = nearest(palette, clear, mean);
            }
            image.setPixel(column, row, static_cast<uint>(index));
        }
    }
    return image;
}

// The theme's image: every pixel the mean of its samples, its coverage the alpha.
QImage drawFullColour(int size)
{
    constexpr int samples = 4;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    Colour sample{};
                    if (paint((column + (sx + 0.5) / samples) / size, (row + (sy + 0.5) / samples) / size, 1.0, true,
                              sample)) {
                        sum = {sum.r + sample.r, sum.g + sample.g, sum.b + sample.b};
                        ++covered;
                    }
                }
            }
            const double alpha = static_cast<double>(covered) / (samples * samples);
            // The mean is over the covered samples alone, since Format_ARGB32 holds colour not
            // multiplied by alpha; dividing by all 16 would darken the edge. A pixel with 8
            // covered samples gets alpha 128.
            const auto channel = [covered](double total) { return covered == 0 ? 0 : qRound(255 * total / covered); };
            image.setPixel(column, row, qRgba(channel(sum.r), channel(sum.g), channel(sum.b), qRound(255 * alpha)));
        }
    }
    return image;
}

// The same disk as paint() draws it, unshaded, as a picture of any size.
std::string scalablePicture()
{
    constexpr double centre = 128;
    constexpr double radius = diskRadius * 256;
    const double end = usedShare * 2 * std::numbers::pi;
    const double used = radius * 0.88;
    char text[1024];
    // Later shapes cover earlier ones, so the disks go from the rim inwards. The sector's arc has
    // the large-arc flag set, right only while usedShare is above 0.5; it ends at about 27.30,
    // 160.72. The fills are paint()'s unshaded colours written out, such as 0.85 * 255 = 217 = d9,
    // and must change with them.
    std::snprintf(text, sizeof text,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                  "  <circle cx=\"128\" cy=\"128\" r=\"%.2f\" fill=\"#000000\"/>\n"
                  "  <circle cx=\"128\" cy=\"128\" r=\"%.2f\" fill=\"#c7c7c7\"/>\n"
                  "  <path d=\"M 128 128 L 128 %.2f A %.2f %.2f 0 1 1 %.2f %.2f Z\" fill=\"#00d900\"/>\n"
                  "  <circle cx=\"128\" cy=\"128\" r=\"%.2f\" fill=\"#808080\"/>\n"
                  "  <circle cx=\"128\" cy=\"128\" r=\"%.2f\" fill=\"#ffffff\"/>\n"
                  "  <circle cx=\"128\" cy=\"128\" r=\"%.2f\" fill=\"#000000\"/>\n"
                  "</svg>\n",
                  radius, used, centre - used, used, used, centre + used * std::sin(end), centre - used * std::cos(end),
                  radius * 0.36, radius * 0.3, radius * 0.12);
    return text;
}

// Stops at the first size that fails and leaves what is already written. An empty list still gives
// the scalable picture.
bool writeTheme(const QString& folder, const std::vector<int>& sizes)
{
    for (int size : sizes) {
        // Both %2 marks take the one size, so 48 gives hicolor/48x48/apps.
        const QString sized = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(sized) || !drawFullColour(size).save(sized + QStringLiteral("/kestra.png"), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(sized));
            return false;
        }
    }
    const QString scalable = folder + QStringLiteral("/hicolor/scalable/apps");
    if (!QDir().mkpath(scalable)) {
        return false;
    }
    std::ofstream picture((scalable + QStringLiteral("/kestra.svg")).toStdString());
    picture << scalablePicture();
    return picture.good();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SOURCE_FILE [THEME_SIZE...]\n", argv[0]);
        return 2;
    }
    std::vector<int> themeSizes;
    for (int index = 3; index < argc; ++index) {
        // Text that is no number becomes 0, and an image of size 0 cannot be saved, so
        // writeTheme() then fails and the program returns 1.
        themeSizes.push_back(static_cast<int>(std::strtol(argv[index], nullptr, 10)));
    }
    // The order here numbers the generated arrays and sets each image's index in iconImages, so
    // new entries shift those after them.
    const Design designs[] = {
        {"kestra-32.png", 32, 16, 1.0, 1},
        {"kestra-40.png", 40, 256, 1.0, 4},
        {"kestra-32-640x350.png", 32, 16, 350.0 / 480.0, 1},
        {"kestra-16.png", 16, 256, 1.0, 4},
        {"kestra-22.png", 22, 256, 1.0, 4},
        {"kestra-24.png", 24, 256, 1.0, 4},
        {"kestra-48.png", 48, 256, 1.0, 4},
        {"kestra-64.png", 64, 256, 1.0, 4},
    };
    // Runs first because its mkpath() also creates OUTPUT_DIR, which saving the images below does
    // not do.
    if (!writeTheme(QString::fromLocal8Bit(argv[1]), themeSizes)) {
        return 1;
    }
    std::ofstream source(argv[2]);
    source << "// Generated by kestra_draw_icon: the icon's images.\n"
              "#include \"ui/IconImages.h\"\n\nnamespace kestra {\nnamespace {\n";
    int number = 0;
    for (const Design& design : designs) {
        QImage image = draw(design);
        QString path = QString::fromLocal8Bit(argv[1]) + u'/' + QString::fromLatin1(design.file);
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        source << "const std::uint32_t palette" << number << "[] = {";
        const QList<QRgb> colours = image.colorTable();
        for (qsizetype at = 0; at < colours.size(); ++at) {
            // Each value carries its alpha, so opaque green is 0xff008000 and the clear entry 0x0.
            // The stream goes back to decimal for the pixels and array numbers that follow.
            source << (at % 8 == 0 ? "\n   " : "") << " 0x" << std::hex << colours[at] << std::dec << ',';
        }
        source << "\n};\nconst unsigned char pixels" << number << "[] = {";
        for (int row = 0; row < image.height(); ++row) {
            source << "\n   ";
            for (int column = 0; column < image.width(); ++column) {
                // The cast makes the stream print a number instead of a character. Going by
                // width() skips the padding of a scan line to 4 bytes: 22 pixels occupy 24.
                source << ' ' << static_cast<int>(image.scanLine(row)[column]) << ',';
            }
        }
        source << "\n};\n";
        ++number;
    }
    // iconImageCount comes from the included header: more images than it allows would not compile,
    // fewer would leave zeroed entries at the end.
    source << "} // namespace\n\nconst IconImage iconImages[iconImageCount] = {\n";
    for (int each = 0; each < number; ++each) {
        source << "    {palette" << each << ", pixels" << each << "},\n";
    }
    source << "};\n\n} // namespace kestra\n";
    // A stream's error state stays set, so this one test also catches a failed open or an earlier
    // failed write.
    return source.good() ? 0 : 1;
}
