// The editor view: frames, placement and scale, the cursor, tooltips, and the translation of the window system's
// mouse, key and drop events into the graphics object's.
#include "IGraphics/Platforms/IGraphicsView.h"

#include <algorithm>
#include <cmath>

#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/Platforms/IGraphicsMac.h"
#include "platform/Timer.h"
#include "platform/nanovg/NanoVG.h"
#include "platform/platform_Canvas.h"
#include "platform/platform_EditorView.h"

namespace iplugin::igraphics
{

namespace
{

// How far (view points, either axis) the mouse may move after a Control-press and still make a click.
constexpr double kControlClickSlop = 3.0;

// Storage of the dirty-region list grows in steps of this many bytes and is kept between frames.
constexpr size_t kDirtyRectsStepBytes = 4096;
// Frames in a row with nothing to draw before the ticks slow down, and the interval of the slow ticks. A change
// that comes without input (a meter, a value moved by MIDI) is then drawn within this interval, and the frame rate
// is back at once.
constexpr int kQuietFramesBeforeRest = 30;
constexpr unsigned kRestingIntervalMs = 100;

// The window system's cursor names for the toolkit's shapes, by ECursor value.
constexpr const char* kCursorNames[] = {
    "default",     // Arrow
    "text",        // IBeam
    "progress",    // Busy
    "crosshair",   // Crosshair
    "n-resize",    // ResizeUp
    "nwse-resize", // ResizeNWSE
    "nesw-resize", // ResizeNESW
    "ew-resize",   // ResizeWE
    "ns-resize",   // ResizeNS
    "move",        // Move
    "not-allowed", // NotAllowed
    "pointer",     // PointingHand
    "progress",    // BusyClickable
    "help",        // Help
};

// Virtual-key codes of the keys whose role no keyboard layout changes.
int FixedKeyVK(platform::Key key)
{
  using platform::Key;
  const int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::Keypad0) && k <= static_cast<int>(Key::Keypad9))
    return 96 + k - static_cast<int>(Key::Keypad0);
  // F1 to F16 come from the key table; the higher ones through their characters, with the same values.
  if (k >= static_cast<int>(Key::F1) && k <= static_cast<int>(Key::F24)) return 112 + k - static_cast<int>(Key::F1);
  switch (key)
  {
  case Key::Backspace:
    return 8;
  case Key::KeypadDecimal:
    return 110;
  case Key::KeypadMultiply:
    return 106;
  case Key::KeypadAdd:
    return 107;
  case Key::KeypadClear:
    return 144;
  case Key::KeypadDivide:
    return 111;
  case Key::KeypadEnter:
    return 0x800D; // Return with bit 15: told apart from the main Return key
  case Key::KeypadSubtract:
    return 109;
  case Key::KeypadEqual:
    return 108;
  case Key::Insert:
    return 45;
  case Key::Home:
    return 36;
  case Key::PageUp:
    return 33;
  case Key::Delete:
    return 46;
  case Key::End:
    return 35;
  case Key::PageDown:
    return 34;
  case Key::Left:
    return 37;
  case Key::Right:
    return 39;
  case Key::Down:
    return 40;
  case Key::Up:
    return 38;
  default:
    return 0;
  }
}

// c as UTF-8 into out (at most 4 bytes and a terminator); nothing for 0 or a value that is no code point.
void EncodeUTF8(char32_t c, char (&out)[5])
{
  out[0] = 0;
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  int n = 0;
  if (c < 0x80)
    out[n++] = char(c);
  else if (c < 0x800)
  {
    out[n++] = char(0xC0 | (c >> 6));
    out[n++] = char(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out[n++] = char(0xE0 | (c >> 12));
    out[n++] = char(0x80 | ((c >> 6) & 0x3F));
    out[n++] = char(0x80 | (c & 0x3F));
  }
  else
  {
    out[n++] = char(0xF0 | (c >> 18));
    out[n++] = char(0x80 | ((c >> 12) & 0x3F));
    out[n++] = char(0x80 | ((c >> 6) & 0x3F));
    out[n++] = char(0x80 | (c & 0x3F));
  }
  out[n] = 0;
}

bool IsASCIIAlnum(char32_t c)
{
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

IGraphicsView_vArdelon4_app::IGraphicsView_vArdelon4_app(IGraphicsMac* graphics) : mGraphics(graphics)
{
  const float ds = mGraphics->GetDrawScale();
  mView = std::make_unique<platform::EditorView>(static_cast<int>(mGraphics->Width() * ds),
                                                 static_cast<int>(mGraphics->Height() * ds));
  mDirtyRects.Reserve(static_cast<int>(kDirtyRectsStepBytes / sizeof(IRECT)));
  platform::EditorView::Handlers handlers;
  // Input brings the full frame rate back before it is handled.
  handlers.mouse = [this](const platform::EditorMouseEvent& e)
  {
    WakeFrames();
    OnMouse(e);
  };
  handlers.key = [this](const platform::EditorKeyEvent& e)
  {
    WakeFrames();
    return OnKey(e);
  };
  handlers.drop = [this](const std::vector<std::string>& paths, double x, double y)
  {
    WakeFrames();
    return OnDrop(paths, x, y);
  };
  handlers.scaleChanged = [this]
  {
    WakeFrames();
    ScaleChanged();
  };
  handlers.appearanceChanged = [this]
  {
    WakeFrames();
    OnAppearance(platform::DarkAppearance() == 1);
  };
  handlers.tooltip = [this](double x, double y, std::string& text) { return StringForToolTip(x, y, text); };
  // What changed out of sight is drawn at once, not at the resting rate the unseen frames fell to.
  handlers.seenAgain = [this] { WakeFrames(); };
  // The window was destroyed around the view: the editor closes as if the view had been taken out.
  handlers.removed = [this]
  {
    if (mGraphics) mGraphics->Delegate().CloseWindow();
  };
  mView->SetHandlers(std::move(handlers));
  UpdateDrawable();
  SetTimer();
}

IGraphicsView_vArdelon4_app::~IGraphicsView_vArdelon4_app()
{
  KillTimer();
  mColorPickerFunc = nullptr;
  mGraphics = nullptr;
  mView->SetHandlers({});
}

// --- Frames ---

void IGraphicsView_vArdelon4_app::SetTimer()
{
  const int fps = std::max(1, mGraphics->FPS());
  StartTicks(unsigned(std::max(1, 1000 / fps)));
  mResting = false;
  mQuietFrames = 0;
}

void IGraphicsView_vArdelon4_app::StartTicks(unsigned intervalMs)
{
  KillTimer();
  mTimer = std::make_unique<platform::Timer>([this] { Tick(); }, intervalMs, true);
}

void IGraphicsView_vArdelon4_app::Tick()
{
  if (Render())
  {
    mQuietFrames = 0;
    if (mResting) SetTimer();
    return;
  }
  // Nothing changed for a while: the editor is looked at less often, until something changes or input comes.
  if (!mResting && ++mQuietFrames >= kQuietFramesBeforeRest && mGraphics)
  {
    StartTicks(kRestingIntervalMs);
    mResting = true;
  }
}

void IGraphicsView_vArdelon4_app::WakeFrames()
{
  if (mResting && mTimer && mGraphics) SetTimer();
  mQuietFrames = 0;
}

void IGraphicsView_vArdelon4_app::KillTimer()
{
  if (mTimer) mTimer->Stop();
  mTimer.reset();
}

bool IGraphicsView_vArdelon4_app::TimerRunning() const
{
  return mTimer && mTimer->IsRunning();
}

bool IGraphicsView_vArdelon4_app::Render()
{
  mDirtyRects.Clear();
  // Without a drawing context there is nothing to draw into; the controls stay dirty for a later frame.
  if (!mGraphics || !mGraphics->GetDrawContext()) return false;
  if (!mGraphics->IsDirty(mDirtyRects)) return false;
  // Nobody could see the frame (the window is minimised or covered): the controls stay dirty and are drawn when the
  // view is seen again.
  if (!mView->Seen()) return false;
  mGraphics->SetAllControlsClean();
  mGraphics->ActivateGLContext();
  mGraphics->Draw(mDirtyRects);
  SwapBuffers();
  mGraphics->DeactivateGLContext();
  // Only the regions drawn reach the window.
  const float ds = mGraphics->GetDrawScale();
  for (int i = 0; i < mDirtyRects.Size(); i++)
  {
    double x, y, w, h;
    IGraphicsMac::ViewRect(mDirtyRects.Get(i), ds, x, y, w, h);
    mView->Present(x, y, w, h);
  }
  return true;
}

void* IGraphicsView_vArdelon4_app::Surface() const
{
  return mView->Surface();
}

void IGraphicsView_vArdelon4_app::UpdateDrawable()
{
  const float s = mGraphics ? mGraphics->GetScreenScale() : 1.0f;
  const int pw = static_cast<int>(mView->Width() * s), ph = static_cast<int>(mView->Height() * s);
  // The same drawable keeps its picture.
  if (!mView->RemakeSurface(pw, ph) || !mGraphics) return;
  nvgSetViewSurface(static_cast<NVGcontext*>(mGraphics->GetDrawContext()), mView->Surface());
  // A new drawable starts empty: the next frame draws everything.
  mGraphics->SetAllControlsDirty();
}

// --- Place, size, scale ---

bool IGraphicsView_vArdelon4_app::AddToParent(void* parent)
{
  if (!parent) return false;
  return mView->AddTo(*static_cast<platform::View*>(parent));
}

void IGraphicsView_vArdelon4_app::RemoveFromSuperview(bool notifyDelegate)
{
  EndUserInput();
  if (notifyDelegate && mGraphics) mGraphics->Delegate().CloseWindow();
  mView->RemoveFromParent();
}

void IGraphicsView_vArdelon4_app::SetFrameSize(int w, int h)
{
  if (w == mView->Width() && h == mView->Height()) return;
  mView->SetSize(w, h);
  UpdateDrawable();
}

int IGraphicsView_vArdelon4_app::FrameWidth() const
{
  return mView->Width();
}

int IGraphicsView_vArdelon4_app::FrameHeight() const
{
  return mView->Height();
}

float IGraphicsView_vArdelon4_app::WindowScale() const
{
  return static_cast<float>(mView->Scale());
}

void IGraphicsView_vArdelon4_app::ScaleChanged()
{
  if (!mGraphics || !mView->InWindow())
  {
    mInWindow = false; // the next window the view joins brings its scale
    return;
  }
  const float s = WindowScale();
  if (s != mGraphics->GetScreenScale())
    mGraphics->SetScreenScale(s); // remakes the drawable through DrawResize
  else
    UpdateDrawable();
  // Joining a window, the view takes the keyboard.
  if (!mInWindow) mView->GrabFocus();
  mInWindow = true;
}

// --- Cursor and tooltips ---

void IGraphicsView_vArdelon4_app::SetMouseCursor(ECursor type)
{
  const int i = static_cast<int>(type);
  const int n = static_cast<int>(sizeof(kCursorNames) / sizeof(kCursorNames[0]));
  mView->SetCursorName(i >= 0 && i < n ? kCursorNames[i] : kCursorNames[0]);
}

void IGraphicsView_vArdelon4_app::RegisterToolTip(const IRECT& r)
{
  double x = 0, y = 0, w = 0, h = 0;
  IGraphicsMac::ViewRect(r, mGraphics ? mGraphics->GetDrawScale() : 1.0f, x, y, w, h);
  mToolTips.push_back(IRECT(float(x), float(y), float(x + w), float(y + h)));
  mView->EnableToolTips(true);
}

void IGraphicsView_vArdelon4_app::RemoveAllToolTips()
{
  mToolTips.clear();
  mView->EnableToolTips(false);
}

bool IGraphicsView_vArdelon4_app::StringForToolTip(double x, double y, std::string& text) const
{
  const bool inside = std::any_of(mToolTips.begin(), mToolTips.end(),
                                  [&](const IRECT& r) { return x >= r.L && x < r.R && y >= r.T && y < r.B; });
  if (!inside) return false;
  // The text belongs to the control under the mouse now, whichever area the question came from.
  text.clear();
  const int idx = mGraphics ? mGraphics->GetMouseOverIdx() : -1;
  IControl* control = idx >= 0 && idx < mGraphics->NControls() ? mGraphics->GetControl(idx) : nullptr;
  if (control && control->GetTooltip()) text = control->GetTooltip();
  return true;
}

// --- Mouse ---

void IGraphicsView_vArdelon4_app::GetMouseXY(const platform::EditorMouseEvent& event, float& x, float& y)
{
  const double ds = mGraphics->GetDrawScale();
  x = static_cast<float>(event.x / ds);
  y = static_cast<float>(event.y / ds);
  mGraphics->DoCursorLock(x, y, mPrevX, mPrevY);
  mGraphics->SetTabletInput(event.pen);
}

IMouseInfo IGraphicsView_vArdelon4_app::GetMouseLeft(const platform::EditorMouseEvent& event)
{
  IMouseInfo info;
  GetMouseXY(event, info.x, info.y);
  // Control stands in for Command: a Control-click is also a right click.
  info.ms = IMouseMod(true, event.control, event.shift, event.control, event.alt);
  return info;
}

IMouseInfo IGraphicsView_vArdelon4_app::GetMouseRight(const platform::EditorMouseEvent& event)
{
  IMouseInfo info;
  GetMouseXY(event, info.x, info.y);
  info.ms = IMouseMod(false, true, event.shift, event.control, event.alt);
  return info;
}

void IGraphicsView_vArdelon4_app::OnMouse(const platform::EditorMouseEvent& event)
{
  if (!mGraphics) return;
  using Kind = platform::EditorMouseEvent::Kind;
  const bool left = event.button == 1, right = event.button == 3;
  switch (event.kind)
  {
  case Kind::Down:
  {
    if (!left && !right) return;
    mControlPress.reset();
    if (left) mControlDrag = false;
    // Whether a Control-press is the context click or a fine drag is known only once the mouse moves or the
    // button goes up.
    if (left && event.control && event.clickCount % 2 == 1)
    {
      mControlPress = std::make_unique<platform::EditorMouseEvent>(event);
      return;
    }
    const IMouseInfo info = left ? GetMouseLeft(event) : GetMouseRight(event);
    if (event.clickCount % 2 == 1)
      mGraphics->OnMouseDown({info});
    else
      mGraphics->OnMouseDblClick(info.x, info.y, info.ms);
    return;
  }
  case Kind::Up:
  {
    if (!left && !right) return;
    if (left && mControlPress)
    {
      // It never moved: a click, pressed where it began.
      const platform::EditorMouseEvent press = *mControlPress;
      mControlPress.reset();
      mGraphics->OnMouseDown({GetMouseLeft(press)});
      if (!mGraphics) return;
    }
    IMouseInfo info = left ? GetMouseLeft(event) : GetMouseRight(event);
    if (left && mControlDrag) info.ms.R = false;
    if (left) mControlDrag = false;
    mGraphics->OnMouseUp({info});
    // A mouse-out held back while a control had the mouse comes with the release of either button.
    if (mGraphics && mMouseOutDuringDrag)
    {
      mMouseOutDuringDrag = false;
      mGraphics->OnMouseOut();
    }
    return;
  }
  case Kind::Drag:
  {
    if (!left && !right) return;
    if (left && mControlPress)
    {
      if (std::fabs(event.x - mControlPress->x) <= kControlClickSlop &&
          std::fabs(event.y - mControlPress->y) <= kControlClickSlop)
        return;
      // A drag: the press becomes a left press with Control (the fine modifier) where it began, so the drag
      // measures the whole way from there.
      const platform::EditorMouseEvent press = *mControlPress;
      mControlPress.reset();
      IMouseInfo down = GetMouseLeft(press);
      down.ms.R = false;
      mControlDrag = true;
      mGraphics->OnMouseDown({down});
      if (!mGraphics) return;
    }
    const float prevX = mPrevX, prevY = mPrevY;
    IMouseInfo info = left ? GetMouseLeft(event) : GetMouseRight(event);
    if (left && mControlDrag) info.ms.R = false;
    // A drag belongs to the native text field while one is open.
    if (mTextFieldView || (mGraphics->GetControlInTextEntry() && !mGraphics->GetTextEntryControl())) return;
    info.dX = info.x - prevX;
    info.dY = info.y - prevY;
    mGraphics->OnMouseDrag({info});
    return;
  }
  case Kind::Move:
  {
    const IMouseInfo info = GetMouseLeft(event);
    mGraphics->OnMouseOver(info.x, info.y, info.ms);
    return;
  }
  case Kind::Wheel:
  {
    EndUserInput();
    const IMouseInfo info = GetMouseLeft(event);
    mGraphics->OnMouseWheel(info.x, info.y, info.ms, static_cast<float>(event.deltaY));
    return;
  }
  case Kind::Enter:
    mMouseOutDuringDrag = false;
    mGraphics->SetMouseCursor(mGraphics->GetCursor());
    // The control at the entry point is under the mouse now, before any move: after a menu closes, the pointer
    // comes back where the menu let it go, and the control that opened the menu is no longer under it.
    if (!mGraphics->AnyControlCaptured())
    {
      const IMouseInfo info = GetMouseLeft(event);
      mGraphics->OnMouseOver(info.x, info.y, info.ms);
    }
    return;
  case Kind::Leave:
    if (mGraphics->AnyControlCaptured())
      mMouseOutDuringDrag = true;
    else
      mGraphics->OnMouseOut();
    return;
  }
}

// --- Keys ---

int IGraphicsView_vArdelon4_app::KeyEventToVK(const platform::EditorKeyEvent& event, int& flags)
{
  if (event.shift) flags |= 4;
  if (event.control) flags |= 8 | 32; // Control stands in for Command and is itself
  if (event.alt) flags |= 16;
  if (const int vk = FixedKeyVK(event.key))
  {
    flags |= 1;
    return vk;
  }
  char32_t c = event.text;
  if (c == 0)
  {
    flags |= 1;
    return static_cast<int>(event.keycode) + 1024;
  }
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c == platform::kBackTabCharacter && (flags & (1 | 2 | 8))) c = '\t';
  // Whole code points are classified; only ASCII letters and digits and the control keys are virtual keys.
  if (IsASCIIAlnum(c) || c == 9 || c == 10 || c == 13 || c == 27 || c == 32)
    flags |= 1;
  else
    flags &= ~(1 | 4);
  return static_cast<int>(c);
}

IKeyPress IGraphicsView_vArdelon4_app::KeyPressFor(const platform::EditorKeyEvent& event)
{
  int flags = 0;
  const int vk = KeyEventToVK(event, flags);
  IKeyPress key;
  EncodeUTF8(event.text, key.utf8);
  key.VK = (flags & 1) ? vk : 0;
  key.S = (flags & 4) != 0;
  key.C = (flags & 8) != 0;
  key.A = (flags & 16) != 0;
  return key;
}

bool IGraphicsView_vArdelon4_app::OnKey(const platform::EditorKeyEvent& event)
{
  if (!mGraphics) return false;
  const IKeyPress key = KeyPressFor(event);
  return event.down ? mGraphics->OnKeyDown(mPrevX, mPrevY, key) : mGraphics->OnKeyUp(mPrevX, mPrevY, key);
}

// --- Drops and appearance ---

bool IGraphicsView_vArdelon4_app::OnDrop(const std::vector<std::string>& paths, double x, double y)
{
  if (!mGraphics || paths.empty()) return false;
  const double ds = mGraphics->GetDrawScale();
  const float ux = static_cast<float>(x / ds), uy = static_cast<float>(y / ds);
  if (paths.size() == 1) return mGraphics->OnDrop(paths[0].c_str(), ux, uy);
  std::vector<const char*> list;
  list.reserve(paths.size());
  for (const std::string& p : paths) list.push_back(p.c_str());
  return mGraphics->OnDropMultiple(list, ux, uy);
}

void IGraphicsView_vArdelon4_app::OnAppearance(bool dark)
{
  if (mGraphics) mGraphics->OnAppearanceChanged(dark ? EUIAppearance::Dark : EUIAppearance::Light);
}

} // namespace iplugin::igraphics
