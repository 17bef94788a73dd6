// Every page within reach and clean on screen. The page strip beside the title and the Ctrl keys show each page
// through the one page switch. On every page, in each of its views, every control shown lies inside the editor,
// draws on no pixel that another control draws on, is crossed by no separator line of the background, and a
// caption shows exactly when the control it names does.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "EditorRig.h"
#include "IGraphics/Controls/ITextControls.h"
#include "IGraphics/Drawing/IGraphicsSurface.h"
#include "IGraphics/IControl.h"
#include "instrument/editor/EditorKeys.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/SmallPageControls.h"
#include "instrument/editor/TopBarControls.h"
#include "platform/Prompts.h"

using namespace editortest;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IGraphicsSurface;
using iplugin::igraphics::IKeyPress;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVectorBase;

namespace
{
constexpr int kW = 800, kH = 600;

// The ways to a page a user has: the strip button's label, the page and the key pressed with Ctrl.
struct Way
{
  const char* label;
  const char* page;
  char key;
};
const Way kWays[] = {{"Main", "M", 'M'}, {"1", "1", '1'}, {"2", "2", '2'},   {"3", "3", '3'},     {"4", "4", '4'},
                     {"5", "5", '5'},    {"6", "6", '6'}, {"Amp", "A", 'A'}, {"Phase", "P", 'P'}, {"Speed", "S", 'S'}};

IKeyPress Key(int vk, bool ctrl, bool alt = false, const char* text = "")
{
  IKeyPress key;
  key.VK = vk;
  key.C = ctrl;
  key.A = alt;
  std::strncpy(key.utf8, text, sizeof(key.utf8) - 1);
  return key;
}

PageNavButton* StripButton(IGraphics& g, const char* label)
{
  PageNavButton* found = nullptr;
  g.ForControlInGroup(EditorPage::kNav,
                      [&](IControl* c)
                      {
                        auto* b = dynamic_cast<PageNavButton*>(c);
                        if (b && std::string(b->GetLabelString()) == label) found = b;
                      });
  return found;
}

std::string Describe(IControl* c)
{
  std::ostringstream s;
  s << typeid(*c).name() << " ";
  if (auto* field = dynamic_cast<CompactControl*>(c))
    s << '"' << field->Name() << '"';
  else if (auto* vector = dynamic_cast<IVectorBase*>(c))
    s << '"' << vector->GetLabelString() << '"';
  else if (auto* text = dynamic_cast<ITextControl*>(c))
    s << '"' << (text->GetStr() ? text->GetStr() : "") << '"';
  const IRECT r = c->GetRECT();
  s << " param " << c->GetParamIdx(0) << " at (" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << ")";
  return s.str();
}
} // namespace

// Each page opens by its strip button and by its key, from another page; a second click keeps it. The keys the
// host keeps (Ctrl+, and Ctrl+Q) and keys that name no page are left alone. An oscillator's button and Speed's
// carry their navigation menu on the right click, which switches no page.
TEST(PageReach, EveryPageOpensByItsButtonAndItsKey)
{
  EditorRig rig;
  platform::TestPromptResponder responder;
  rig.Open();
  IGraphics& g = *rig.graphics;
  Ardelon4Editor& editor = rig.Editor();
  auto away = [&] { ShowPageGroup(&g, EditorPage::kSetup, &editor); };

  for (const Way& way : kWays)
  {
    PageNavButton* button = StripButton(g, way.label);
    ASSERT_NE(button, nullptr) << way.label;
    away();
    rig.ClickOn(button);
    EXPECT_STREQ(editor.CurrentPage(), way.page) << way.label;
    rig.ClickOn(button);
    EXPECT_STREQ(editor.CurrentPage(), way.page) << way.label << ": a second click keeps the page";
    EXPECT_FALSE(button->IsHidden()) << way.label;

    away();
    EXPECT_TRUE(g.OnKeyDown(1, 1, Key(way.key, true))) << way.key;
    EXPECT_STREQ(editor.CurrentPage(), way.page) << "Ctrl+" << way.key;
    EXPECT_FALSE(g.OnKeyUp(1, 1, Key(way.key, true))) << way.key;
  }

  struct Other
  {
    const char* what;
    IKeyPress key;
  };
  const Other others[] = {
      {"Ctrl+,", Key(0, true, false, ",")}, {"Ctrl+Q", Key('Q', true)}, {"1 alone", Key('1', false, false, "1")},
      {"Ctrl+Alt+1", Key('1', true, true)}, {"Ctrl+7", Key('7', true)}, {"Ctrl+Z", Key('Z', true)}};
  away();
  for (const Other& o : others)
  {
    EXPECT_FALSE(g.OnKeyDown(1, 1, o.key)) << o.what;
    EXPECT_STREQ(editor.CurrentPage(), EditorPage::kSetup) << o.what;
  }

  struct Menu
  {
    const char* label;
    const char* first;
  } menus[] = {{"1", "Osc"}, {"6", "Osc"}, {"Speed", "Copy ADSR + Curves"}};
  for (const Menu& m : menus)
  {
    const size_t before = responder.menus.size();
    rig.ClickOn(StripButton(g, m.label), true);
    ASSERT_EQ(responder.menus.size(), before + 1) << m.label;
    EXPECT_EQ(responder.menus.back().items.front().text, m.first) << m.label;
    EXPECT_STREQ(editor.CurrentPage(), EditorPage::kSetup) << m.label;
  }
  // A button without a menu takes the right click as a click.
  rig.ClickOn(StripButton(g, "Amp"), true);
  EXPECT_STREQ(editor.CurrentPage(), EditorPage::kAmpMatrix);
}

namespace
{
// The editor built on an image surface, where what each control draws can be read back.
struct SurfaceRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
  std::unique_ptr<IGraphicsSurface> graphics;

  SurfaceRig()
  {
    iplugin::igraphics::SetResourceFolder(ARDELON4_BUILD_RESOURCE_DIR);
    graphics = std::make_unique<IGraphicsSurface>(*plug, kW, kH);
    InstallArdelon4Editor(*plug);
    plug->SetupUILayout(graphics.get());
  }
  ~SurfaceRig()
  {
    plug->OnUIClose();
    graphics.reset();
    iplugin::igraphics::SetResourceFolder("");
  }
  Ardelon4Editor& Editor() { return *static_cast<Ardelon4Editor*>(plug->EditorView()); }
  void Show(const char* page) { ShowPageGroup(graphics.get(), page, &Editor()); }
  void Announce(int idx, double value)
  {
    plug->GetParam(idx)->Set(value);
    plug->OnParamChange(idx);
    plug->OnParamChangeUI(idx, iplugin::kParamSourceDelegate);
  }

  // The controls a page shows: every visible one the layout attached itself, without the background and the
  // overlays over the whole editor (the panes and the alert come and go over every page).
  std::vector<IControl*> Shown()
  {
    std::vector<IControl*> shown;
    for (int i = 1; i < graphics->NControls(); ++i)
    {
      IControl* c = graphics->GetControl(i);
      if (c && !c->IsHidden() && !c->GetParent() && c->GetRECT() != IRECT(0, 0, kW, kH)) shown.push_back(c);
    }
    return shown;
  }

  // The editor drawn whole once, as premultiplied pixels.
  std::vector<uint32_t> Frame()
  {
    graphics->GetControl(0)->SetDirty(false); // the whole editor repaints: the background and every control shown
    graphics->RunFrame();
    cairo_surface_t* s = graphics->Surface();
    cairo_surface_flush(s);
    std::vector<uint32_t> pixels(kW * kH);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < kH; ++y)
      std::memcpy(&pixels[y * kW], data + y * cairo_image_surface_get_stride(s), kW * sizeof(uint32_t));
    return pixels;
  }
};

// What a control draws: the pixels that differ from the background when it is drawn alone, clearly enough for an
// eye to see (faint edge shading is left out).
struct Ink
{
  IControl* control;
  std::vector<int> pixels; // y * width + x, ascending
  IRECT box;               // the pixels' bounds; empty when none
};

bool Differs(uint32_t a, uint32_t b)
{
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 40) return true;
  return false;
}

std::vector<Ink> InkOf(SurfaceRig& rig, const std::vector<IControl*>& shown)
{
  for (IControl* c : shown) c->Hide(true);
  const std::vector<uint32_t> bare = rig.Frame();
  std::vector<Ink> inks;
  for (IControl* c : shown)
  {
    c->Hide(false);
    const std::vector<uint32_t> drawn = rig.Frame();
    c->Hide(true);
    Ink ink{c, {}, IRECT()};
    const IRECT r = c->GetRECT().GetPadded(2.f);
    for (int y = std::max(0, int(r.T)); y < std::min(kH, int(r.B) + 1); ++y)
      for (int x = std::max(0, int(r.L)); x < std::min(kW, int(r.R) + 1); ++x)
        if (Differs(drawn[y * kW + x], bare[y * kW + x]))
        {
          ink.pixels.push_back(y * kW + x);
          const IRECT px(float(x), float(y), float(x + 1), float(y + 1));
          ink.box = ink.box.Empty() ? px : ink.box.Union(px);
        }
    inks.push_back(std::move(ink));
  }
  for (IControl* c : shown) c->Hide(false);
  return inks;
}

int SharedPixels(const Ink& a, const Ink& b)
{
  int shared = 0;
  auto i = a.pixels.begin(), j = b.pixels.begin();
  while (i != a.pixels.end() && j != b.pixels.end())
  {
    if (*i == *j)
      ++shared, ++i, ++j;
    else if (*i < *j)
      ++i;
    else
      ++j;
  }
  return shared;
}

// The rows of the background image along which a separator line runs: rows lighter than the rows above and below
// across most of the width (the lines are light on the dark body).
std::vector<int> LineRows(const std::string& png)
{
  std::vector<int> rows;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return rows;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  auto red = [&](int x, int y) { return int(data[y * stride + 4 * x + 2]); };
  for (int y = 1; y + 1 < h; ++y)
  {
    int standing = 0;
    for (int x = 0; x < w; ++x) standing += red(x, y) - red(x, y - 1) >= 6 && red(x, y) - red(x, y + 1) >= 6;
    if (standing >= w * 3 / 4) rows.push_back(y);
  }
  cairo_surface_destroy(s);
  return rows;
}

// A view of a page: how to get there and what to call it.
struct View
{
  const char* name;
  std::function<void(SurfaceRig&)> enter;
};

void CheckPage(SurfaceRig& rig, const std::vector<int>& lines)
{
  const std::vector<IControl*> shown = rig.Shown();
  ASSERT_FALSE(shown.empty());
  for (IControl* c : shown)
  {
    const IRECT r = c->GetRECT();
    EXPECT_TRUE(r.L >= 0 && r.T >= 0 && r.R <= kW && r.B <= kH) << Describe(c) << " reaches outside the editor";
  }
  const std::vector<Ink> inks = InkOf(rig, shown);
  // Most controls draw something of their own (an empty text or status line does not): the pixels are read.
  const auto inked = std::count_if(inks.begin(), inks.end(), [](const Ink& ink) { return !ink.pixels.empty(); });
  EXPECT_GT(inked * 4, static_cast<long>(shown.size()) * 3) << inked << " of " << shown.size() << " draw";
  for (size_t i = 0; i < inks.size(); ++i)
  {
    const Ink& a = inks[i];
    for (int y : lines)
      EXPECT_FALSE(!a.box.Empty() && a.box.T < y && a.box.B > y + 1)
          << "the separator at y " << y << " crosses " << Describe(a.control);
    for (size_t j = i + 1; j < inks.size(); ++j)
    {
      // Neighbours whose rectangles only touch (the keys of the tuning rows) may share their border line.
      const Ink& b = inks[j];
      const IRECT ra = a.control->GetRECT(), rb = b.control->GetRECT();
      const IRECT common = ra.Intersect(rb);
      if (common.W() < 0.5f || common.H() < 0.5f) continue;
      EXPECT_EQ(SharedPixels(a, b), 0) << Describe(a.control) << " and " << Describe(b.control) << " overlap";
    }
  }
}
} // namespace

TEST(PageLayout, TheBackgroundsLinesAreFoundByTheirRows)
{
  // The frame around the editor is the one line every page has: its rows are found, the detector works.
  const std::vector<int> rows = LineRows(std::string(ARDELON4_BUILD_RESOURCE_DIR) + "/Ardelon4.png");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front(), 4);
  EXPECT_EQ(rows.back(), kH - 5);
}

// Every page in each of its views: inside the editor, no two controls drawing on one pixel, no separator of the
// background through a control.
TEST(PageLayout, EveryPageAndViewIsCleanOnScreen)
{
  SurfaceRig rig;
  std::vector<int> lines = LineRows(std::string(ARDELON4_BUILD_RESOURCE_DIR) + "/Ardelon4.png");
  // The frame runs round the editor's edge, outside every control.
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](int y) { return y < 8 || y > kH - 8; }), lines.end());

  auto osc = [](int o, int mode, int view, int spaceMode = 0)
  {
    return [=](SurfaceRig& r)
    {
      r.Announce(OscParam(o, kOscWaveMode), mode);
      r.Announce(OscParam(o, kOscSpaceMode), spaceMode);
      r.plug->SetOscPageView(o, view);
      r.Show(kTabGroup[o]);
    };
  };
  const View views[] = {
      {"main page", [](SurfaceRig& r) { r.Show(EditorPage::kMain); }},
      {"oscillator 1, Space view, Cosmic", osc(0, kWaveModeSpace, 1, 0)},
      {"oscillator 1, Space view, Earth", osc(0, kWaveModeSpace, 1, 1)},
      {"oscillator 1, envelope view", osc(0, kWaveModeSpace, 0)},
      {"oscillator 1, key scaling view", osc(0, kWaveModeSpace, 2)},
      {"oscillator 2, Table view", osc(1, kWaveModeTable, 1)},
      {"oscillator 3, Morph view", osc(2, kWaveModeMorph, 1)},
      {"oscillator 5 as a Sine LFO",
       [osc](SurfaceRig& r)
       {
         r.Announce(OscParam(4, kOscIsLFO), 1);
         osc(4, kWaveModeSine, 0)(r);
       }},
      {"amplitude matrix", [](SurfaceRig& r) { r.Show(EditorPage::kAmpMatrix); }},
      {"phase matrix", [](SurfaceRig& r) { r.Show(EditorPage::kPhaseMatrix); }},
      {"Speed, envelope view",
       [](SurfaceRig& r)
       {
         r.plug->SetSpeedPageView(0);
         r.Show(EditorPage::kSpeed);
       }},
      {"Speed, modulation view",
       [](SurfaceRig& r)
       {
         r.plug->SetSpeedPageView(1);
         r.Show(EditorPage::kSpeed);
       }},
      {"setup page, one voice",
       [](SurfaceRig& r)
       {
         r.Announce(kParamMaxVoices, 0);
         r.Show(EditorPage::kSetup);
       }},
      {"setup page, user tuning rows",
       [](SurfaceRig& r)
       {
         r.Show(EditorPage::kSetup);
         r.Announce(kParamTuning, 2);
         r.plug->ToggleTuningEdit();
       }},
  };
  for (const View& view : views)
  {
    SCOPED_TRACE(view.name);
    view.enter(rig);
    if (IControl* alert = rig.Editor().Registries().mSpaceAlert) alert->Hide(true);
    CheckPage(rig, lines);
  }
}

namespace
{
// The first control shown or hidden of group whose text (or field name) is text.
IControl* Named(IGraphics& g, const char* group, const std::string& text)
{
  IControl* found = nullptr;
  g.ForControlInGroup(group,
                      [&](IControl* c)
                      {
                        if (found) return;
                        auto* t = dynamic_cast<ITextControl*>(c);
                        auto* f = dynamic_cast<CompactControl*>(c);
                        if ((t && t->GetStr() && text == t->GetStr()) || (f && f->Name() == text)) found = c;
                      });
  return found;
}
IControl* WithParam(IGraphics& g, const char* group, int param)
{
  IControl* found = nullptr;
  g.ForControlInGroup(group, [&](IControl* c) { found = !found && c->GetParamIdx(0) == param ? c : found; });
  return found;
}
} // namespace

// A caption shows exactly when its control does, on every page and in every view: the setup page's switch
// captions, the Speed page's source captions, and the date and place fields of an oscillator, which name Earth
// tables and have nothing under them in Cosmic mode.
TEST(PageLayout, CaptionsShowExactlyWithTheirControls)
{
  EditorRig rig;
  rig.Open();
  IGraphics& g = *rig.graphics;
  auto announce = [&](int idx, double v)
  {
    rig.plug->GetParam(idx)->Set(v);
    rig.plug->OnParamChange(idx);
    rig.plug->OnParamChangeUI(idx, iplugin::kParamSourceDelegate);
  };
  struct Pair
  {
    IControl* caption;
    IControl* control;
  };
  const Pair pairs[] = {
      {g.GetControlWithTag(kTagOversampleLabel), g.GetControlWithTag(kTagOversample)},
      {g.GetControlWithTag(kTagMaxVoicesLabel), g.GetControlWithTag(kTagMaxVoices)},
      {Named(g, "S", "PEG Src"), WithParam(g, "S", kParamPitchSrc)},
      {Named(g, "S", "O.Sync"), WithParam(g, "S", kParamOscSync)},
      {Named(g, "S", "Trigg"), WithParam(g, "S", kParamSpdMonoSrc)},
      {Named(g, "S", "Resonator"), WithParam(g, "S", kParamResoCoarse)},
  };
  for (const Pair& p : pairs) ASSERT_TRUE(p.caption && p.control);
  const EditorCtrlList& dates = rig.Editor().Registries().mOscEarthCtrls[0];
  ASSERT_EQ(dates.size(), 5u);

  struct Step
  {
    const char* what;
    std::function<void()> act;
    bool datesShown;
  } steps[] = {
      {"main page", [&] { ShowPageGroup(&g, "M", &rig.Editor()); }, false},
      {"Space view, Cosmic",
       [&]
       {
         announce(OscParam(0, kOscWaveMode), kWaveModeSpace);
         rig.plug->SetOscPageView(0, 1);
         rig.ClickOn(StripButton(g, "1"));
       },
       false},
      {"Earth", [&] { announce(OscParam(0, kOscSpaceMode), 1); }, true},
      {"back to Cosmic", [&] { announce(OscParam(0, kOscSpaceMode), 0); }, false},
      {"Earth, envelope view",
       [&]
       {
         announce(OscParam(0, kOscSpaceMode), 1);
         rig.plug->SetOscPageView(0, 0);
       },
       false},
      {"Earth, Space view again", [&] { rig.plug->SetOscPageView(0, 1); }, true},
      {"Speed, modulation view",
       [&]
       {
         rig.plug->SetSpeedPageView(1);
         rig.ClickOn(StripButton(g, "Speed"));
       },
       false},
      {"Speed, envelope view", [&] { rig.plug->SetSpeedPageView(0); }, false},
      {"setup page", [&] { ShowPageGroup(&g, "ST", &rig.Editor()); }, false},
      {"user tuning rows open",
       [&]
       {
         announce(kParamTuning, 2);
         rig.plug->ToggleTuningEdit();
       },
       false},
  };
  for (const Step& s : steps)
  {
    s.act();
    for (const Pair& p : pairs)
      EXPECT_EQ(p.caption->IsHidden(), p.control->IsHidden()) << s.what << ": " << Describe(p.caption);
    for (IControl* date : dates) EXPECT_EQ(!date->IsHidden(), s.datesShown) << s.what << ": " << Describe(date);
  }
}

// The chosen segment of the setup page's "Oversample" and "Max Voices" switches stands out plainly from the
// others on screen, and the mark follows a click to another segment.
TEST(PageLayout, TheChosenSegmentOfASwitchIsPlainlyVisible)
{
  SurfaceRig rig;
  rig.Show(EditorPage::kSetup);
  if (IControl* alert = rig.Editor().Registries().mSpaceAlert) alert->Hide(true);
  // The brightness of a segment's fill, left of its centred text.
  auto fill = [&](const std::vector<uint32_t>& frame, const IRECT& r)
  {
    const uint32_t p = frame[int(r.MH()) * kW + int(r.L) + 4];
    return int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
  };
  for (int tag : {kTagOversample, kTagMaxVoices})
  {
    auto* tabs = dynamic_cast<iplugin::igraphics::IVTabSwitchControl*>(rig.graphics->GetControlWithTag(tag));
    ASSERT_NE(tabs, nullptr) << tag;
    ASSERT_FALSE(tabs->IsHidden()) << tag;
    for (int click : {0, tabs->NTabs() - 1})
    {
      const IRECT r = tabs->GetTabRECT(click);
      rig.graphics->OnMouseDown(
          {iplugin::igraphics::IMouseInfo{r.MW(), r.MH(), 0, 0, iplugin::igraphics::IMouseMod(true)}});
      rig.graphics->OnMouseUp(
          {iplugin::igraphics::IMouseInfo{r.MW(), r.MH(), 0, 0, iplugin::igraphics::IMouseMod(true)}});
      rig.graphics->OnMouseOut();
      ASSERT_EQ(tabs->GetSelectedIdx(), click) << tag;
      const std::vector<uint32_t> frame = rig.Frame();
      const int chosen = fill(frame, tabs->GetTabRECT(click));
      for (int i = 0; i < tabs->NTabs(); ++i)
      {
        if (i == click) continue;
        EXPECT_GE(chosen - fill(frame, tabs->GetTabRECT(i)), 90)
            << "tag " << tag << ": segment " << click << " chosen, " << i << " not";
      }
    }
  }
}
