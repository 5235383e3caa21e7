/*
 * Lays out a fixed text in a box, changes one setting through the widget, and compares the new
 * line count and content height with those taken before. Each case supplies the change and the
 * expected result, so the test body has no branches per setting.
 */
#include "platform/ui/TextWidget.h"
#include "platform/engine/Object.h"
#include "tests/support/BareEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace tsuzuri;

namespace {

// 30 full-width characters in a 470-unit box: 19 a line at 24 pixels, so two lines.
const std::u16string kText(30, u'あ');

struct SettingCase {
    const char* name;
    std::function<void(TextBoxSettings&)> change;
    size_t lines;       // lines of the layout after the change
    float heightFactor; // its content height against the height before
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingCase.
void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

class TextWidgetSettings : public ::testing::TestWithParam<SettingCase> {};

} // namespace

// A setting changed after the text was laid out lays it out anew.
TEST_P(TextWidgetSettings, AChangedSettingLaysTheTextOutAnew) {
    Result<std::shared_ptr<Font>> font = Font::ResolveInstalled("");
    if (!font) GTEST_SKIP() << "no Japanese font to lay out with: " << font.error();
    tsuzuri::testing::BareEngine bare;
    TextWidget* widget = nullptr;
    // The callback hands the widget out through the captured pointer, which is null until the
    // scene has been built.
    bare.engine.RegisterScene("s", [&](Scene& scene) {
        Object& box = scene.CreateObject("Text");
        box.width = 470;
        box.height = 360;
        widget = &box.AddComponent<TextWidget>();
        widget->SetBoxSettings({.font = *font, .fontSize = 24});
        widget->SetText(kText);
    });
    bare.engine.StartScene("s");
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->Layout().lines().size(), 2u);
    const float height = widget->Layout().contentHeight();

    // Changing a copy of the current settings keeps the font and the other fields, so one field at
    // most differs.
    TextBoxSettings settings = widget->boxSettings();
    GetParam().change(settings);
    widget->SetBoxSettings(settings);
    EXPECT_EQ(widget->Layout().lines().size(), GetParam().lines);
    EXPECT_FLOAT_EQ(widget->Layout().contentHeight(), height * GetParam().heightFactor);
}

// At 48 pixels, 9 characters fit in 470 units, so 30 take four lines: twice the lines at twice the
// height gives factor 4. Without wrapping, one line remains of two, hence 0.5. The names become
// part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWidgetSettings,
    ::testing::Values(SettingCase{"fontSize", [](TextBoxSettings& s) { s.fontSize = 48; }, 4, 4},
                      SettingCase{"lineSpacing", [](TextBoxSettings& s) { s.lineSpacing = 2; }, 2,
                                  2},
                      SettingCase{"horizontalWrap",
                                  [](TextBoxSettings& s) { s.horizontalWrap = false; }, 1, 0.5f},
                      SettingCase{"unchanged", [](TextBoxSettings&) {}, 2, 1}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });
