// The two test passes, printed through the spooler from the wizard's pages
// and looked at as a person would: each pass is one document of two portrait
// pages; pass A carries the labels A1 and A2 in the top left corner, the
// upward black arrow and the leftward blue arrow in the middle third and the
// two instruction lines at the bottom; pass B carries B1 and B2 further right
// and a blue mark in the corner, and nothing in the middle.
#include "duplex/tests/wizdriver.h"
#include "duplex/resource.h"
#include "tools/testkit/testprinter.h"
#include <algorithm>

using namespace testkit;

namespace {

const char kLaser[] = "Halvo Office Laser";

// Where the printer can print on an A4 page, in points from the top left
// (the PPD's imageable area); the sink renders at 72 dots per inch, one
// pixel a point.
const double kLeft = 18, kTop = 18, kWidth = 559, kHeight = 806;

bool Dark(unsigned px) { return ((px >> 16) & 0xFF) < 96 && ((px >> 8) & 0xFF) < 96 && (px & 0xFF) < 96; }
bool Blue(unsigned px) { return (px & 0xFF) >= 160 && ((px >> 16) & 0xFF) < 110 && ((px >> 8) & 0xFF) < 110; }

class Page {
public:
    explicit Page(const Image& img) : img_(img), scale_(img.width / 595.0) {}
    // A point of the printable area, given as fractions of it.
    int X(double f) const { return (int)((kLeft + f * kWidth) * scale_ + 0.5); }
    int Y(double f) const { return (int)((kTop + f * kHeight) * scale_ + 0.5); }
    // Pixels of the kind in the rectangle of fractions.
    template <class Kind>
    int Count(Kind kind, double fx0, double fy0, double fx1, double fy1) const {
        int n = 0;
        for (int y = std::max(0, Y(fy0)); y <= std::min(img_.height - 1, Y(fy1)); ++y)
            for (int x = std::max(0, X(fx0)); x <= std::min(img_.width - 1, X(fx1)); ++x)
                n += kind(img_.At(x, y));
        return n;
    }
    // A pixel of the kind within r pixels of the point.
    template <class Kind>
    bool Near(Kind kind, double fx, double fy, int r = 3) const {
        for (int y = Y(fy) - r; y <= Y(fy) + r; ++y)
            for (int x = X(fx) - r; x <= X(fx) + r; ++x)
                if (x >= 0 && y >= 0 && x < img_.width && y < img_.height && kind(img_.At(x, y))) return true;
        return false;
    }
    // Rows from fy0 to fy1 that have a pixel of the kind within r of column fx.
    template <class Kind>
    double ColumnShare(Kind kind, double fx, double fy0, double fy1, int r = 2) const {
        int rows = 0, hits = 0;
        for (int y = Y(fy0); y <= Y(fy1); ++y, ++rows) {
            bool hit = false;
            for (int x = X(fx) - r; x <= X(fx) + r && !hit; ++x) hit = kind(img_.At(x, y));
            hits += hit;
        }
        return rows ? (double)hits / rows : 0;
    }
    // Columns from fx0 to fx1 that have a pixel of the kind within r of row fy.
    template <class Kind>
    double RowShare(Kind kind, double fy, double fx0, double fx1, int r = 2) const {
        int cols = 0, hits = 0;
        for (int x = X(fx0); x <= X(fx1); ++x, ++cols) {
            bool hit = false;
            for (int y = Y(fy) - r; y <= Y(fy) + r && !hit; ++y) hit = kind(img_.At(x, y));
            hits += hit;
        }
        return cols ? (double)hits / cols : 0;
    }

private:
    const Image& img_;
    double scale_;
};

// The characters of a printed page above (or below) a baseline in points,
// read top to bottom and left to right, without blanks.
std::string TextWhere(const std::vector<PrintedChar>& chars, bool above, int baseline) {
    std::vector<PrintedChar> picked;
    for (const PrintedChar& c : chars)
        if (c.c != ' ' && (above ? c.y < baseline : c.y > baseline)) picked.push_back(c);
    std::stable_sort(picked.begin(), picked.end(), [](const PrintedChar& a, const PrintedChar& b) {
        return a.y / 4 != b.y / 4 ? a.y < b.y : a.x0 < b.x0;
    });
    std::string s;
    for (const PrintedChar& c : picked) s += c.c;
    return s;
}

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

const PrintedChar* Find(const std::vector<PrintedChar>& chars, char c) {
    for (const PrintedChar& p : chars)
        if (p.c == c) return &p;
    return nullptr;
}

// Every character lies within the printable area's width.
void ExpectOnThePage(const std::vector<PrintedChar>& chars) {
    for (const PrintedChar& c : chars) {
        EXPECT_GE(c.x0, kLeft - 1) << "'" << c.c << "' starts off the page";
        EXPECT_LE(c.x1, kLeft + kWidth + 1) << "'" << c.c << "' ends off the page";
    }
}

// The label's line: above a quarter of the page; the instructions: below
// five sixths of it.
const int kLabelLine = 842 / 4, kFootLine = 842 * 5 / 6;

void CheckCommon(const PrintedJob& job) {
    ASSERT_EQ(job.pages.size(), 2u) << "a pass is one document of two pages: " << job.dir;
    ASSERT_EQ(job.text.size(), 2u);
    EXPECT_NE(job.postscript.find("%%Orientation: Portrait"), std::string::npos)
        << "the device mode asks for portrait pages";
}

void CheckPassA(const PrintedJob& job) {
    ASSERT_NO_FATAL_FAILURE(CheckCommon(job));
    const std::string lines =
        WithoutBlanks(WizardString(IDS_DUP_PRINT_LINE_1) + WizardString(IDS_DUP_PRINT_LINE_2));
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE("pass A, page " + std::to_string(p + 1));
        Image img;
        ASSERT_TRUE(ReadPng(job.pages[p], &img)) << job.pages[p];
        EXPECT_GT(img.height, img.width) << "portrait, although the printer's default is landscape";
        Page page(img);
        EXPECT_EQ(TextWhere(job.text[p], true, kLabelLine), p == 0 ? "A1" : "A2")
            << "the page's label, on its page";
        const PrintedChar* a = Find(job.text[p], 'A');
        ASSERT_TRUE(a);
        EXPECT_LT(a->x0, 60) << "the label starts at the left of the printable area";
        EXPECT_GT(page.Count(Dark, 0, 0, 0.42, 0.2), 500)
            << "the big label is printed in the top left corner";
        EXPECT_EQ(TextWhere(job.text[p], false, kFootLine), lines)
            << "both instruction lines, the first above";
        ExpectOnThePage(job.text[p]);

        EXPECT_GT(page.ColumnShare(Dark, 0.5, 0.52, 0.64), 0.9) << "the arrow's shaft runs down the middle";
        EXPECT_TRUE(page.Near(Dark, 0.5, 1.0 / 3)) << "the arrow's tip at the top of the middle third";
        EXPECT_TRUE(page.Near(Dark, 5.0 / 12, 5.0 / 12)) << "its head spreads to the middle third's width";
        EXPECT_TRUE(page.Near(Dark, 1.0 / 3, 0.5)) << "to the left edge of the middle third";
        EXPECT_GT(page.RowShare(Blue, 7.0 / 12, 0.42, 0.64), 0.5)
            << "the blue arrow at three quarters of the third";
        EXPECT_TRUE(page.Near(Blue, 1.0 / 3, 7.0 / 12)) << "the blue arrow points left";
        EXPECT_EQ(page.Count(Blue, 0, 0, 0.05, 0.05), 0) << "pass A has no mark in the corner";
    }
}

void CheckPassB(const PrintedJob& job) {
    ASSERT_NO_FATAL_FAILURE(CheckCommon(job));
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE("pass B, page " + std::to_string(p + 1));
        Image img;
        ASSERT_TRUE(ReadPng(job.pages[p], &img)) << job.pages[p];
        EXPECT_GT(img.height, img.width);
        Page page(img);
        const std::vector<PrintedChar>& chars = job.text[p];
        const PrintedChar* b = Find(chars, 'B');
        ASSERT_TRUE(b);
        EXPECT_GT(b->x0, 150) << "the B label stands two character widths to the right";
        const PrintedChar* mark = Find(chars, '.');
        ASSERT_TRUE(mark) << "the corner mark";
        EXPECT_LT(mark->x0, 30);
        EXPECT_LT(mark->y, 60);
        std::string top = TextWhere(chars, true, kLabelLine);
        EXPECT_NE(top.find(p == 0 ? "B1" : "B2"), std::string::npos)
            << "the page's label, on its page: " << top;
        EXPECT_GT(page.Count(Blue, 0, 0, 0.05, 0.05), 0) << "the corner mark is blue";
        EXPECT_EQ(TextWhere(chars, false, kFootLine), "") << "no instructions on pass B";
        ExpectOnThePage(chars);
        EXPECT_EQ(page.Count(Dark, 0.36, 0.36, 0.64, 0.64) + page.Count(Blue, 0.36, 0.36, 0.64, 0.64), 0)
            << "nothing in the middle: the arrows are pass A's";
    }
}

TEST(Printing, BothPassesPrintTwoPagesWithTheirMarksWhereTheyBelong) {
    ConfigFixture cfg;
    cfg.MakeStandard();
    TestPrinters printers({kLaser});
    ASSERT_EQ(printers.error(), "");
    ASSERT_TRUE(SetDefaultOrientation(kLaser, DMORIENT_LANDSCAPE));

    WizardRun run;
    ASSERT_TRUE(run.Start(cfg, kLaser));
    ASSERT_TRUE(run.Next(IDD_DUP_NEXT_TO_PRINT));
    ASSERT_TRUE(run.Next(IDD_DUP_FACE_DOWN));
    ASSERT_TRUE(printers.WaitForJobs(kLaser, 1, 10000))
        << "the first pass is printed when Next leaves page 139";
    ASSERT_TRUE(run.Next(IDD_DUP_FLIP));
    ASSERT_TRUE(run.Next(IDD_DUP_FIRST_A1));
    ASSERT_TRUE(run.Next(IDD_DUP_REINSERT));
    EXPECT_EQ(printers.Jobs(kLaser).size(), 1u) << "the pages between the passes print nothing";
    ASSERT_TRUE(run.Next(IDD_DUP_BOTH_SIDES));
    ASSERT_TRUE(printers.WaitForJobs(kLaser, 2, 10000))
        << "the second pass is printed when Next leaves page 149";
    ASSERT_TRUE(run.CancelAndWait());

    std::vector<PrintedJob> jobs = printers.Jobs(kLaser);
    ASSERT_EQ(jobs.size(), 2u);
    CheckPassA(jobs[0]);
    CheckPassB(jobs[1]);
}

}  // namespace
