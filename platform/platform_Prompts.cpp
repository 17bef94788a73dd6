// Which prompt service answers, and the recording test responder.
#include "platform/Prompts.h"

namespace platform
{

PromptService& GtkPrompts(); // platform_PromptsGtk.cpp

namespace
{
PromptService* sResponder = nullptr;
} // namespace

PromptService& Prompts()
{
  return sResponder ? *sResponder : GtkPrompts();
}

void SetPromptResponder(PromptService* responder)
{
  sResponder = responder;
}

TestPromptResponder::TestPromptResponder() : mPrevious(sResponder)
{
  sResponder = this;
}

TestPromptResponder::~TestPromptResponder()
{
  if (sResponder == this) sResponder = mPrevious;
}

int TestPromptResponder::Press(const MessagePrompt& prompt, const std::string& label)
{
  for (size_t i = 0; i < prompt.buttons.size(); i++)
    if (prompt.buttons[i] == label) return int(i);
  return -1;
}

int TestPromptResponder::Message(const MessagePrompt& prompt)
{
  messages.push_back(prompt);
  if (onMessage) return onMessage(prompt);
  return prompt.buttons.empty() ? -1 : prompt.defaultButton;
}

FileAnswer TestPromptResponder::ChooseFile(const FilePrompt& prompt)
{
  files.push_back(prompt);
  return onFile ? onFile(prompt) : FileAnswer{};
}

std::optional<Rgb> TestPromptResponder::ChooseColor(const std::string&, const Rgb& initial)
{
  colors.push_back(initial);
  return onColor ? onColor(initial) : std::nullopt;
}

std::optional<FontSpec> TestPromptResponder::ChooseFont(const std::string&, const FontSpec& initial)
{
  fonts.push_back(initial);
  return onFont ? onFont(initial) : std::nullopt;
}

std::vector<int> TestPromptResponder::ChooseMenuItem(const MenuPrompt& prompt)
{
  menus.push_back(prompt);
  return onMenu ? onMenu(prompt) : std::vector<int>{};
}

std::optional<std::string> TestPromptResponder::EnterText(const TextPrompt& prompt)
{
  texts.push_back(prompt);
  return onText ? onText(prompt) : std::nullopt;
}

} // namespace platform
