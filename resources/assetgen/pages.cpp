// SPDX-License-Identifier: MIT
// The three misfire pages that slide over the playfield after a good mail is
// shot: a news site, a newspaper front page and a message-board thread, all
// reporting the vaccine's false alarm. Every name and text here is made up.
#include <algorithm>
#include <cmath>

#include "assets.h"

namespace assetgen {

namespace {

constexpr double PI = 3.14159265358979323846;

// Fills the band from y down to y + thickness, so a thicker rule grows downward from y and never
// above it.
void hline(Canvas& c, int x0, int x1, int y, Rgb colour, int thickness = 1) {
    c.fillRect(x0, y, x1, y + thickness, colour);
}

// Fills the band from x to x + thickness, so a thicker rule grows to the right of x.
void vline(Canvas& c, int x, int y0, int y1, Rgb colour, int thickness = 1) {
    c.fillRect(x, y0, x + thickness, y1, colour);
}

// Draws the bottom and right sides starting thickness before y1 and x1, so the whole border stays
// inside the rectangle from (x0, y0) to (x1, y1). A 2-pixel box over 382..628 has its right side
// at 626..628.
void box(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour, int thickness = 1) {
    hline(c, x0, x1, y0, colour, thickness);
    hline(c, x0, x1, y1 - thickness, colour, thickness);
    vline(c, x0, y0, y1, colour, thickness);
    vline(c, x1 - thickness, y0, y1, colour, thickness);
}

// Breaks Japanese text anywhere, English text (plain ASCII) between words.
std::vector<std::string> wrap(const TextStyle& style, const std::string& text, int width) {
    // Only the byte values are checked. Any UTF-8 character outside ASCII has bytes of 0x80 or
    // more, so one such character is enough to switch the whole string to wrapText.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    return ascii ? wrapWords(style, text, width) : wrapText(style, text, width);
}

// Draws wrapped text; returns the y under the last line.
int paragraph(Canvas& c, const TextStyle& style, const std::string& text, int x, int y, int width,
              int pitch, int indentFirst = 0) {
    // indentFirst shifts the first line right, which is how the body paragraphs get their 13-pixel
    // opening indent.
    bool first = true;
    // The wrap width is computed once, while first is still true. So every line is wrapped to
    // width minus indentFirst, and only the first line is moved right.
    for (const std::string& line : wrap(style, text, width - (first ? indentFirst : 0))) {
        drawText(c, style, line, x + (first ? indentFirst : 0), y);
        first = false;
        y += pitch;
    }
    // Each line adds pitch. One line drawn at y = 114 with pitch 15 returns 129, and no lines
    // returns y unchanged.
    return y;
}

// Lays vertical text out in columns from right to left, `rows` characters a
// column; returns the x left of the last column.
int verticalColumns(Canvas& c, const TextStyle& style, const std::string& text, int rightX, int y,
                    int rows, int pitch, int columnGap) {
    // Works on whole characters from splitChars rather than bytes, so a multibyte character is
    // never split between two columns.
    std::vector<std::string> chars = splitChars(text);
    int x = rightX;
    // Takes rows characters per column. The min in the inner loop lets the last column be shorter,
    // so 40 characters at 18 rows give columns of 18, 18 and 4.
    for (size_t i = 0; i < chars.size(); i += size_t(rows)) {
        std::string column;
        for (size_t k = i; k < std::min(chars.size(), i + size_t(rows)); ++k) column += chars[k];
        // Each column is drawn half a gap left of x, then x moves one gap left. With rightX 556
        // and gap 17, the first column is drawn at 548 and three columns return 505.
        drawVertical(c, style, column, x - columnGap / 2, y, pitch);
        x -= columnGap;
    }
    return x;
}

// The Japanese or the English words.
struct Words {
    // operator() returns the English text only for Lang::English. Any other language gets the
    // Japanese text, so every call site passes both strings in that order.
    Lang lang;
    std::string operator()(const char* japanese, const char* english) const {
        return lang == Lang::English ? english : japanese;
    }
};

// A star-shaped burst with `points` spikes.
Shape star(double cx, double cy, double outer, double inner, int points, double turn) {
    // Builds 2 × points vertices. Even indices are spike tips and odd ones are the valleys at the
    // inner radius, so the outline alternates out and in.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < points * 2; ++i) {
        // The tip radius is outer scaled by 0.85 + 0.15 × hashNoise of the vertex index, so the
        // spikes are uneven rather than a regular star.
        double r = (i % 2 == 0) ? outer * (0.85 + 0.15 * hashNoise(i, 3, 5)) : inner;
        // Vertices are PI / points apart, so the 2 × points of them cover one full turn. With 11
        // points that is 22 vertices, each PI / 11 apart, and turn rotates the whole star.
        double a = turn + i * PI / points;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(pts);
}

}  // namespace

// ------------------------------------------------------------ the news site

Canvas drawNewsPage(Lang lang) {
    Canvas c(640, 480, WHITE);
    const Words t{lang};
    const Rgb green{46, 139, 66}, darkGreen{18, 64, 30}, orange{255, 140, 0}, grey{110, 110, 110},
        paleGreen{226, 242, 228}, red{214, 0, 0}, dialog{212, 208, 200}, titleBlue{10, 36, 106};

    // Sidebar.
    c.fillRect(4, 4, 150, 476, green);
    // A white logo plate on the green sidebar, given a dark green border with box over the same
    // rectangle.
    c.fillRect(8, 8, 142, 66, WHITE);
    box(c, 8, 8, 142, 66, darkGreen);
    const TextStyle logo{Face::Gothic, 22, true, true, green};
    drawTextCentred(c, logo, t("デジタル", "DIGITAL"), 75, 10);
    const TextStyle logo2{Face::Mincho, 20, true, false, darkGreen};
    // The English name uses a smaller face than the Japanese one so it fits between the orange
    // dots at x 28 and 122.
    if (lang == Lang::English) {
        // The paper's name between the two dots.
        const TextStyle logoName{Face::Mincho, 15, true, false, darkGreen};
        drawTextCentred(c, logoName, "Kawaraban", 75, 37);
    } else {
        drawTextCentred(c, logo2, "瓦版", 75, 34);
    }
    // The rectangle after the colour encloses the circle with a small margin. Centre 28 and radius
    // 5 span 23..33, inside 20..36.
    c.fill(circle(28, 45, 5), orange, 20, 38, 36, 52);
    c.fill(circle(122, 45, 5), orange, 114, 38, 130, 52);
    const TextStyle tiny{Face::PGothic, 9, false, false, WHITE};
    drawTextCentred(c, tiny, "DIGITAL KAWARABAN NEWS", 75, 70);

    c.fillRect(4, 86, 150, 106, darkGreen);
    const TextStyle heading{Face::PGothic, 13, true, false, WHITE};
    drawText(c, heading, t("最新ニュース", "Latest news"), 10, 89);
    const TextStyle item{Face::PGothic, 12, false, false, WHITE};
    const std::string titles[] = {
        t("迷惑メール、過去最多に", "Record spam levels"),
        t("光回線の契約数が倍増", "Fibre sign-ups double"),
        t("新型モデム今夏発売", "New modems soon"),
        t("掲示板の書き込み急増", "Board posts soar"),
        t("ウイルス対策の基本", "Virus protection 101"),
        t("接続料金また値下げ", "Dial-up rates cut"),
        t("メール誤配を防ぐには", "Misdelivered mail?"),
        t("ワクチン機の評判は", "Is the Vaccine good?"),
        t("週末の回線混雑予報", "Weekend line traffic"),
        t("無料ホームページ特集", "Free home pages"),
        t("今月の新作ゲーム", "New games"),
        t("読者プレゼント", "Reader giveaways")};
    // The latest-news list starts under the heading band that ends at 106.
    int y = 114;
    for (const std::string& title : titles) {
        c.fill(circle(14, y + 7, 3.2), orange, 8, y, 20, y + 14);
        // y moves to the end of the title's last line plus 7. The rule is then drawn 4 pixels
        // above that. A one-line title at 114 ends at 129, so y becomes 136 and the rule sits at
        // 132.
        y = paragraph(c, item, title, 22, y, 122, 15) + 7;
        hline(c, 8, 142, y - 4, mix(green, WHITE, 0.3));
    }
    c.fillRect(4, 420, 150, 440, darkGreen);
    drawText(c, heading, t("アクセス数", "Visitors"), 10, 423);
    const TextStyle counter{Face::Gothic, 12, true, false, WHITE};
    // The visitor counter is fixed placeholder text on a fixed row under the Visitors band at 420.
    drawText(c, counter, "0 0 X X X X X", 14, 448);

    // Main column.
    const int left = 166, right = 626;
    const TextStyle crumb{Face::PGothic, 11, false, false, grey};
    drawText(c, crumb, t("ホーム ＞ ニュース ＞ ＩＴ・ネット", "Home > News > IT & Internet"), left, 10);
    const std::string updated = t("20XX年X月XX日 XX時XX分 更新", "Updated 20XX-XX-XX XX:XX");
    // Right-aligns the update line by starting it textWidth before the right edge of the main
    // column.
    drawText(c, crumb, updated, right - textWidth(crumb, updated), 10);
    hline(c, left, right, 28, green, 3);
    const TextStyle headline{Face::PGothic, 25, true, false, BLACK};
    // The headline is wrapped to the whole 460-pixel column at a 32-pixel pitch. The returned y
    // places the grey rule 4 pixels under it.
    y = paragraph(c, headline,
                  t("ワクチンソフトが誤作動、\n無害なソフトを「ウイルス感染」と警告",
                    "Vaccine software misfires:\nharmless programs \"infected\""),
                  left, 38, right - left, 32);
    hline(c, left, right, y + 4, grey);
    y += 14;

    // A picture of the false warning next to the first paragraphs.
    const int px = right - 176, py = y + 2;
    c.fillRect(px, py, right, py + 118, dialog);
    box(c, px, py, right, py + 118, BLACK);
    c.fillRect(px + 2, py + 2, right - 2, py + 18, titleBlue);
    const TextStyle dialogTitle{Face::PGothic, 11, true, false, WHITE};
    drawText(c, dialogTitle, t("ワクチン機 - 警告", "Vaccine - Warning"), px + 6, py + 3);
    // Red warning triangle with a white "!" laid over its middle.
    c.fill(polygon({{px + 28.0, py + 30.0}, {px + 12.0, py + 60.0}, {px + 44.0, py + 60.0}}), red,
           px + 8, py + 26, px + 48, py + 64);
    const TextStyle bang{Face::Gothic, 20, true, false, WHITE};
    drawText(c, bang, "!", px + 23, py + 36);
    const TextStyle dialogText{Face::PGothic, 12, true, false, BLACK};
    drawText(c, dialogText, t("ウイルスに感染した", "Found a program"), px + 52, py + 30);
    drawText(c, dialogText, t("ソフトを発見しました！", "with a virus!"), px + 52, py + 46);
    c.fillRect(px + 60, py + 80, px + 116, py + 100, WHITE);
    box(c, px + 60, py + 80, px + 116, py + 100, BLACK);
    drawTextCentred(c, dialogText, t("削除", "Delete"), px + 88, py + 83);
    const TextStyle caption{Face::PGothic, 11, false, false, grey};
    drawText(c, caption, t("誤って表示された警告（再現画面）", "The false warning (re-created)"), px, py + 124);

    const TextStyle body{Face::PGothic, 13, false, false, BLACK};
    // The first two paragraphs run beside the picture, 450 − 166 − 12 = 272 pixels wide, leaving a
    // 12-pixel gap.
    const int narrow = px - left - 12;
    y = paragraph(c, body,
                  t("メール防衛ソフト「ワクチン機」が、利用者のパソコンに入っている無害な"
                    "ソフトを「ウイルスに感染している」と誤って警告する問題が起きた。",
                    "The mail defence program Vaccine has wrongly warned its users that "
                    "harmless programs on their computers carry a virus."),
                  left, y, narrow, 19, 13) + 6;
    y = paragraph(c, body,
                  t("開発元によると、ウイルスの特徴を記録した定義ファイルの更新に誤りがあり、"
                    "表計算ソフトや挨拶状のメールまでウイルスと判定していたという。",
                    "Its maker blames a faulty update of the virus definitions, which made it "
                    "flag spreadsheets and even greeting mails."),
                  left, y, narrow, 19, 13) + 6;
    // Pushes the full-width paragraphs below the picture and its caption. If the two narrow
    // paragraphs already end lower, y is left as it is.
    y = std::max(y, py + 142);
    y = paragraph(c, body,
                  t("警告に従って削除されたメールやソフトは少なくとも数万件にのぼる見込み。"
                    "開発元は同日夜に修正した定義ファイルを公開し、「ご迷惑をおかけし、"
                    "深くおわび申し上げます」とのコメントを出した。",
                    "Tens of thousands of mails and programs may have been deleted on its advice. "
                    "The maker put out a fix that night: \"We deeply apologise for the trouble.\""),
                  left, y, right - left, 19, 13) + 6;
    y = paragraph(c, body,
                  t("専門家は「警告が出てもすぐに削除せず、落ち着いて確かめてほしい」と話している。",
                    "Experts advise: \"Do not delete at once. Stay calm and check first.\""),
                  left, y, right - left, 19, 13) + 10;

    // Related articles.
    c.fillRect(left, y, right, y + 20, paleGreen);
    // A 4-pixel green bar on the left edge of the pale band marks the related-news heading.
    vline(c, left, y, y + 20, green, 4);
    drawText(c, TextStyle{Face::PGothic, 12, true, false, darkGreen}, t("関連ニュース", "Related news"),
             left + 10, y + 3);
    y += 26;
    const std::string related[] = {
        t("「撃っちゃダメ」の表示、なぜ見落とす？", "Why do users miss the \"don't shoot\" sign?"),
        t("ワクチン機、前回の誤作動から半年", "Vaccine: six months since its last misfire")};
    for (const std::string& r : related) {
        c.fill(circle(left + 6, y + 7, 3.2), orange, left, y, left + 12, y + 14);
        drawText(c, TextStyle{Face::PGothic, 12, false, false, Rgb{0, 0, 200}}, r, left + 14, y);
        y += 18;
    }
    // The footer sits at a fixed y of 452 whatever height the article above reaches, so the text
    // has to end above it.
    hline(c, left, right, 452, grey);
    drawTextCentred(c, crumb, "Copyright (C) 20XX Digital Kawaraban. All rights reserved.",
                    (left + right) / 2, 458);
    return c;
}

// ------------------------------------------------------ the newspaper front

Canvas drawNewspaperPage(Lang lang) {
    Canvas c(640, 480, WHITE);
    const Words t{lang};
    const bool en = lang == Lang::English;
    // English words are set in the proportional serif.
    const Face serif = en ? Face::PMincho : Face::Mincho;
    const Rgb red{220, 20, 20}, yellow{255, 222, 24}, grey{120, 120, 120};

    // Masthead in heavy brush-like lettering, with a red seal.
    const TextStyle mast{serif, 58, true, false, BLACK};
    int mx = 16;
    if (en) {
        // The name as wide as the Japanese one, centred on its height.
        TextStyle name = mast;
        while (name.size > 20 && textWidth(name, "Cyber Times") > 4 * 62 - 6) --name.size;
        // The Cyber Times face shrinks one size at a time from 58 until it fits 4 × 62 − 6 = 242
        // pixels, stopping at 20. It is then centred vertically in the 58-pixel band, so size 40
        // is drawn at y = 15.
        const int y = 6 + (58 - name.size) / 2;
        drawText(c, name, "Cyber Times", mx, y);
        // Drawn a second time one pixel right and down to thicken the strokes, as the Japanese
        // characters are.
        drawText(c, name, "Cyber Times", mx + 1, y + 1);
        // Advances as far as the four Japanese characters do, so the red seal lands at the same x
        // (270..304) in both languages.
        mx += 4 * 62;
    } else {
        for (const std::string& ch : splitChars("電脳新聞")) {
            // Each character a little thicker and offset, like a brush stroke.
            drawText(c, mast, ch, mx, 6);
            drawText(c, mast, ch, mx + 1, 7);
            mx += 62;
        }
    }
    // The seal's left edge is 6 pixels past the masthead's end.
    c.fillRect(mx + 6, 14, mx + 40, 48, red);
    const TextStyle seal{Face::Mincho, 14, true, false, WHITE};
    if (en) {
        drawTextCentred(c, TextStyle{Face::PMincho, 16, true, false, WHITE}, "AM", mx + 23, 23);
    } else {
        // The two seal characters are offset diagonally inside the 34-pixel red square.
        drawText(c, seal, "朝", mx + 9, 16);
        drawText(c, seal, "刊", mx + 23, 32);
    }
    const TextStyle dateLine{serif, 12, false, false, BLACK};
    hline(c, 16, 360, 76, BLACK);
    drawText(c, dateLine,
             t("20XX年（XX年）X月XX日　X曜日　第XXXXX号", "XXXday, XX Month 20XX      No. XXXXX"),
             16, 80);
    hline(c, 16, 360, 96, BLACK);

    // Advertisement at the top right.
    box(c, 382, 8, 628, 98, BLACK, 2);
    box(c, 386, 12, 624, 94, BLACK);
    const TextStyle adBig{Face::Gothic, 20, true, false, red};
    drawText(c, adBig, t("光回線、はじめました", "Fibre is here!"), 394, 18);
    const TextStyle adSmall{Face::PGothic, 12, true, false, BLACK};
    drawText(c, adSmall, t("いまなら工事費０円・最初の２か月無料", "No fitting fee, 2 months free"), 396, 46);
    drawText(c, adSmall, t("お申し込みは　0120-XXX-XXX", "Call free: 0120-XXX-XXX"), 396, 64);
    c.fill(circle(603, 75, 14), red, 586, 58, 620, 92);
    if (en)
        drawTextCentred(c, TextStyle{Face::Gothic, 11, true, false, WHITE}, "NEW", 603, 69);
    else
        drawTextCentred(c, TextStyle{Face::Gothic, 18, true, false, WHITE}, "光", 603, 66);

    // The black band with the big headline.
    c.fillRect(10, 106, 630, 158, BLACK);
    const TextStyle band{Face::Gothic, 38, true, false, WHITE};
    drawTextCentred(c, band, t("正常なメールを削除", "GOOD MAIL DELETED"), 320, 112);

    // The drawing: a yellow envelope struck by a red burst, in a frame.
    const int fx = 16, fy = 172, fw = 236, fh = 176;
    // The frame's border is 2 pixels thick. Every later fill in the drawing is limited to the
    // frame's rectangle.
    box(c, fx, fy, fx + fw, fy + fh, BLACK, 2);
    const double ex = fx + 30, ey = fy + 52, ew = 168, eh = 108;
    // Impact lines.
    for (int i = 0; i < 16; ++i) {
        // Sixteen lines, PI / 8 apart with a 0.2 offset, go all the way round the burst centre
        // (the same point as sx, sy). Each runs from radius 70 to 96.
        double a = i * PI / 8 + 0.2;
        double bx = ex + ew * 0.62, by = ey + eh * 0.35;
        // The impact lines are kept 2 pixels inside the frame so they don't cover its border. They
        // are drawn first, so the envelope and burst paint over their inner ends.
        c.fill(segment(bx + 70 * std::cos(a), by + 70 * std::sin(a), bx + 96 * std::cos(a),
                       by + 96 * std::sin(a), 2.2),
               BLACK, fx + 2, fy + 2, fx + fw - 2, fy + fh - 2);
    }
    c.fill(rect(ex, ey, ex + ew, ey + eh), yellow, fx, fy, fx + fw, fy + fh);
    // The outline is the outer rectangle minus the inner one, a 3-pixel ring centred on the
    // envelope's edge.
    c.fill(subtract(rect(ex - 1.5, ey - 1.5, ex + ew + 1.5, ey + eh + 1.5),
                    rect(ex + 1.5, ey + 1.5, ex + ew - 1.5, ey + eh - 1.5)),
           BLACK, fx, fy, fx + fw, fy + fh);
    // The two flap strokes run from the top corners to a point at the middle, 58% of the way down.
    c.fill(segment(ex, ey, ex + ew / 2, ey + eh * 0.58, 3), BLACK, fx, fy, fx + fw, fy + fh);
    c.fill(segment(ex + ew, ey, ex + ew / 2, ey + eh * 0.58, 3), BLACK, fx, fy, fx + fw, fy + fh);
    const double sx = ex + ew * 0.62, sy = ey + eh * 0.35;
    // The black star is slightly larger than the red one drawn over it, which leaves a black rim.
    // The yellow core uses a different turn so its spikes fall between the red ones.
    c.fill(star(sx, sy, 62, 26, 11, 0.1), BLACK, fx, fy, fx + fw, fy + fh);
    c.fill(star(sx, sy, 58, 23, 11, 0.1), red, fx, fy, fx + fw, fy + fh);
    c.fill(star(sx, sy, 30, 13, 11, 0.25), yellow, fx, fy, fx + fw, fy + fh);
    const TextStyle caption{serif, 11, false, false, BLACK};
    drawText(c, caption, t("撃ち落とされた正常なメール（イメージ）", "A good mail shot down (illustration)"),
             fx, fy + fh + 4);

    // The vertical headline on the right, then the article in columns.
    const TextStyle vHead{Face::Gothic, 34, true, false, BLACK};
    c.fillRect(582, 172, 630, 440, WHITE);
    drawVertical(c, vHead, t("またも不祥事", "AGAIN!"), 606, 176, 40);
    const TextStyle vSub{Face::Mincho, 16, true, false, red};
    drawVertical(c, vSub, t("ワクチン機誤爆", "MISFIRE"), 572, 180, 19);
    // The rule at 558 separates the vertical headlines from the article, which starts at 556 and
    // runs leftward.
    vline(c, 558, 172, 440, BLACK);
    const TextStyle vBody{serif, 12, false, false, BLACK};
    if (en) {
        // The article in two columns where the Japanese one stands in vertical lines.
        const std::string story =
            "The mail defence program Vaccine has been shooting down good mail as it reaches "
            "its users, deleting it. The damage has spread across the country, with "
            "complaints pouring in of lost New Year cards and business mails. "
            "\nIts maker says \"it was designed never to shoot the yellow and light blue "
            "mails\", but this is the third misfire this month alone. Users are stunned: "
            "\"The screen even says don't shoot!\" "
            "\n\"Now we must suspect the vaccine before the virus,\" says one expert. "
            "\nThe Vaccine fires from a ship that moves left and right along the bottom of "
            "the screen, wiping out the bad mails and viruses that fall. Its maker says the "
            "next version will guard against misfires, but gives no date. (Related story on "
            "the society page)";
        const std::vector<std::string> lines = wrapWords(vBody, story, 138);
        const size_t half = (lines.size() + 1) / 2;
        for (size_t i = 0; i < lines.size(); ++i)
            drawText(c, vBody, lines[i], i < half ? 264 : 416, 176 + int(i % half) * 14);
        // The rule between the two columns is as tall as the left column.
        vline(c, 409, 176, 176 + int(half) * 14, grey);
    }
    const std::string article =
        "　メール防衛ソフトのワクチン機が、利用者に届いた正常なメールを次々に撃ち落とし、"
        "削除していたことが分かった。被害は全国に広がっており、年賀状や商談のメールが"
        "消えたとの苦情が相次いでいる。"
        "　開発元は「黄色と水色のメールは撃たない設計のはずだった」と説明するが、"
        "誤爆は今月だけで三度目。利用者からは「撃っちゃダメと書いてあるのに」と"
        "あきれる声が上がっている。"
        "　専門家は「ウイルスより先にワクチンを疑う時代になった」と話す。"
        "　ワクチン機は、画面の下を左右に動く機体から弾を撃ち、落ちてくる悪いメールや"
        "ウイルスを退治する仕組み。開発元は次の版で誤射を防ぐ機能を加えるとしているが、"
        "時期は未定だ。（社会面に関連記事）";
    // Japanese only: 18 characters per column at a 14-pixel pitch, so each column is 252 pixels
    // tall from y 176. Columns are 17 pixels apart, moving left from the rule.
    if (!en) verticalColumns(c, vBody, article, 556, 176, 18, 14, 17);
    // Under the drawing: a second story and a weather box.
    hline(c, 16, 252, 374, BLACK, 2);
    const TextStyle small{serif, 11, false, false, BLACK};
    const TextStyle smallHead{Face::Gothic, 14, true, false, BLACK};
    drawText(c, smallHead, t("光回線、来春から全国へ", "Fibre nationwide next spring"), 16, 380);
    paragraph(c, small,
              t("通信各社は来春から光回線の提供地域を大きく広げる。ダイヤルアップからの乗り換えが"
                "進みそうだ。（関連記事３面）",
                "Carriers will widely extend fibre coverage from next spring, which should speed "
                "the move away from dial-up. (Related story, page 3)"),
              16, 400, 236, 14);
    // The weather box is drawn under the article area, right of the second story.
    box(c, 264, 440, 630, 470, grey);
    drawText(c, small,
             t("今日の天気　晴れのち雨　降水確率XX％　最高XX度　最低XX度",
               "Weather today: sunny, later rain.   Rain XX%.   High XX, low XX."),
             272, 449);
    return c;
}

// ------------------------------------------------------------ the board

Canvas drawBoardPage(Lang lang) {
    Canvas c(640, 480, WHITE);
    const Words t{lang};
    const Rgb pink{255, 210, 255}, link{0, 0, 238}, red{255, 0, 0}, nameGreen{0, 128, 0},
        darkRed{170, 0, 0};
    // The page sits in a thin white margin.
    c.fillRect(4, 4, 636, 476, pink);

    const TextStyle nav{Face::PGothic, 12, false, false, link};
    int x = 12;
    for (const std::string& l : {t("掲示板に戻る", "Back to the board"), t("全部", "All"),
                                 t("前100", "Prev 100"), t("次100", "Next 100"),
                                 t("最新50", "Last 50")}) {
        // drawText's return is the width it drew, used here to underline each link to its own
        // length and to step to the next link.
        int w = drawText(c, nav, l, x, 10);
        hline(c, x, x + w, 23, link);
        x += w + 14;
    }
    c.fillRect(8, 30, 632, 52, red);
    const TextStyle notice{Face::PGothic, 13, true, false, WHITE};
    drawText(c, notice,
             t("■ このスレッドは1000を超えました。全部は表示できません。",
               "■ This thread has over 1000 posts. Not all of them can be shown."),
             14, 34);

    const TextStyle title{Face::PGothic, 19, true, false, red};
    drawText(c, title,
             t("【誤爆】ワクチン機がまた正しいメールを撃ったPart27",
               "[MISFIRE] The Vaccine shot good mail again, Part 27"),
             12, 60);

    const TextStyle head{Face::PGothic, 12, false, false, BLACK};
    const TextStyle name{Face::PGothic, 12, true, false, nameGreen};
    const TextStyle body{Face::PGothic, 13, false, false, BLACK};
    const TextStyle quote{Face::PGothic, 13, false, false, link};
    struct Post {
        int number;
        std::string who;
        std::string text;
    };
    // Posts without their own name share this default name.
    const std::string nameless = t("名無しのワクチン使い", "Nameless Vaccine user");
    const Post posts[] = {
        {1, nameless, t("また黄色いメールを撃ち落としやがった。\n画面に「撃っちゃダメ」って書いてあるだろ…",
                        "It shot down a yellow mail AGAIN.\nThe screen literally says \"don't shoot\"...")},
        {2, nameless, t("誤爆率100％のワクチンとか斬新すぎる", "A vaccine with a 100% misfire rate. How bold")},
        {5, nameless, t("水色のメールまで撃つとは思わなかった", "Never thought it would shoot the light blue ones too")},
        {8, t("回線はまだダイヤルアップ", "Still on dial-up"),
         t("うちの年賀状も消えたんだが。誰か説明してくれ", "My New Year cards are gone too. Can someone explain")},
        {12, nameless, t(">>8 ご愁傷さま。ウイルスより怖いワクチン", ">>8 Sorry for your loss. A vaccine scarier than the viruses")},
        {15, nameless, t("撃つのは赤と紫だけ。黄色と水色は撃つな。小学生でも分かる",
                         "Shoot the red and purple ones only. Never yellow or light blue. A child gets it")},
        {21, nameless, t("開発元のおわびメールも撃ち落とされた模様", "Looks like the maker's apology mail got shot down too")},
        {26, t("光回線の人", "Fibre guy"), t(">>21 自分で自分の謝罪を消すなｗ", ">>21 Don't delete your own apology lol")},
    };
    int y = 90;
    for (const Post& p : posts) {
        // In Japanese the number is followed by a full-width colon, and in English by a spaced
        // ASCII one.
        std::string number = std::to_string(p.number) + t(" ：", " : ");
        // The post header is laid out left to right by adding each drawn width to x, with the date
        // 2 pixels after the name.
        x = 14 + drawText(c, head, number, 14, y);
        x += drawText(c, name, p.who, x, y);
        drawText(c, head, t("：20XX/XX/XX(X) XX:XX:XX", ": 20XX/XX/XX(X) XX:XX:XX"), x + 2, y);
        y += 17;
        // Each body line is 17 pixels below the last, indented to 42, and each post ends with an
        // extra 5-pixel gap.
        for (const std::string& line : wrap(body, p.text, 590)) {
            // A line counts as a quote only if it starts with ">>". The text after the first space
            // is treated as the rest of the line, so each quote needs a space after the post
            // number.
            bool isQuote = line.rfind(">>", 0) == 0;
            if (isQuote) {
                // Draws ">>" and the number in link colour and underlines it. The rest of the
                // line, space included, follows in body colour.
                int w = drawText(c, quote, ">>" + line.substr(2, line.find(' ') - 2), 42, y);
                hline(c, 42, 42 + w, y + 14, link);
                drawText(c, body, line.substr(line.find(' ')), 42 + w, y);
            } else {
                drawText(c, body, line, 42, y);
            }
            y += 17;
        }
        y += 5;
    }
    // The closed reply form.
    hline(c, 8, 632, y, darkRed);
    c.fillRect(14, y + 6, 626, y + 30, Rgb{240, 240, 240});
    box(c, 14, y + 6, 626, y + 30, Rgb{128, 128, 128});
    drawText(c, TextStyle{Face::PGothic, 12, true, false, darkRed},
             t("このスレッドには書き込めません。新しいスレッドを立ててください。",
               "This thread is closed to replies. Please start a new thread."),
             24, y + 11);
    return c;
}

}  // namespace assetgen
