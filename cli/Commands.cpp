// The four commands over the core. Every rule and every sentence about a channel file is the
// core's, so a file is refused, marked and described here exactly as the window does it; what
// is said here is only about the command line itself.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>

#include <cerrno>

#include "cli/Help.h"
#include "cli/JsonForm.h"
#include "cli/Qchannel.h"
#include "ini/LoadLimit.h"
#include "profile/CommandLine.h"
#include "profile/Encodings.h"
#include "profile/Form.h"
#include "profile/FormLayout.h"
#include "profile/LoadOnce.h"
#include "profile/Marks.h"
#include "profile/SaveBounds.h"
#include "profile/SaveFindings.h"
#include "profile/Settings.h"
#include "profile/Texts.h"
#include "profile/WindowsNames.h"
#include "rtl/Cp932.h"
#include "rtl/IoError.h"
#include "rtl/PathKind.h"
#include "rtl/TextFile.h"
#include "rtl/Utf8.h"

#ifndef QS_VERSION
#define QS_VERSION "0"
#endif

namespace qchannel {

namespace {

using profile::TField;

// Control characters of a file's text or an argument would act on the terminal; they are shown
// as their pictures (U+2400 and on) instead.
void PutText(std::string& to, std::string_view text) {
  auto control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  };
  while (!text.empty()) {
    // The text between control characters goes in one piece: set may say something of each of
    // a hundred thousand channels.
    std::size_t plain = 0;
    while (plain < text.size() && !control(text[plain])) ++plain;
    to.append(text.substr(0, plain));
    if (plain == text.size()) return;
    const auto byte = static_cast<unsigned char>(text[plain]);
    rtl::AppendUtf8(byte == 0x7F ? 0x2421 : 0x2400 + byte, to);
    text.remove_prefix(plain + 1);
  }
}

void PutLine(std::string& to, std::string_view line) {
  PutText(to, line);
  to += '\n';
}

// Each line of text after prefix.
void PutLines(std::string& to, std::string_view prefix, std::string_view text) {
  while (true) {
    const std::size_t end = text.find('\n');
    PutLine(to, std::string(prefix) + std::string(text.substr(0, end)));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::string Utf8(std::u16string_view text) {
  return rtl::Utf16ToUtf8(text);
}

std::string FieldName(TField field) {
  return profile::DefaultFieldNames()[static_cast<std::size_t>(field)];
}

// How a message names a channel: the channel list's caption and the name, then what is said of
// it.
std::string ChannelPrefix(std::u16string_view name, std::string_view said = {}) {
  const std::string& field =
      profile::DefaultFieldNames()[static_cast<std::size_t>(TField::Channel)];
  constexpr std::string_view open = "「", close = "」: ";
  // Built in one piece of its own size: set may mark each of a hundred thousand channels.
  std::string text;
  text.reserve(field.size() + open.size() + name.size() + close.size() + said.size());
  text.append(field).append(open);
  rtl::AppendUtf16AsUtf8(name, text);
  text.append(close).append(said);
  return text;
}

// A mistake on the command line: the core's refusal, with the program's name.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a command found: errors refuse a save, questions need --force, warnings only tell. Every
// line put begins with the prefix, the file's name.
class TFindings {
 public:
  explicit TFindings(std::string_view prefix) { PutText(Prefix, prefix); }

  // What a save says of the file as a whole: the first kSavedWarnings warnings, then how many
  // more there are. A hundred thousand lines on every save of a big file would bury what the save
  // itself says; check still lists them all.
  void CapWarnings() { Cap = kSavedWarnings; }

  std::vector<std::string> Errors;
  std::vector<std::string> Questions;

  // The file's findings, each where its weight puts it.
  void Inspection(const profile::TInspection& inspection) {
    for (const profile::TFinding& finding : inspection.Findings) {
      const std::string text = profile::Describe(finding);
      switch (profile::WeightOf(finding.What)) {
        case profile::TWeight::Refuses:
          Errors.push_back(text);
          break;
        case profile::TWeight::NeedsYes:
          Questions.push_back(profile::LossLine(text));
          break;
        case profile::TWeight::Warning:
          Warn({}, text + "。");
          break;
      }
    }
  }

  void Problems(const std::vector<profile::TProblem>& problems) {
    for (const profile::TProblem& problem : problems)
      Errors.push_back(profile::Describe({problem}));
  }
  void Readiness(std::u16string_view name, std::size_t channels) {
    const profile::TSaveReadiness readiness = profile::SaveReadiness(name, channels);
    if (!readiness.Ready) Errors.push_back(readiness.Hint);
  }
  // Names IRC cannot carry, each with the window's reason.
  void Refusals(const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names)
      if (std::string refusal = profile::RefusalText(name); !refusal.empty())
        Errors.push_back(ChannelPrefix(name, refusal));
  }
  // The window's marks: channel names a server would cut or clients send differently, a start
  // message longer than one IRC line.
  void Marks(const profile::TFormText& form) {
    const std::u16string_view start =
        form.StartEntry > 0 ? std::u16string_view(form.Channels[form.StartEntry - 1].Name)
                            : std::u16string_view();
    const auto nameAt = [&](std::size_t i) { return std::u16string_view(form.Channels[i].Name); };
    Marks(
        form.Encoding, form.Channels.size(), nameAt,
        [&](std::size_t i) { return profile::ChannelMarked(nameAt(i), form.Encoding); }, start,
        form.Message);
  }
  // The same of a profile, whose names are shown one at a time rather than all at once.
  void Marks(const profile::TChannelProfile& profile) {
    std::u16string name;
    const int start = profile::ShownStartEntry(profile);
    Marks(
        profile.Encoding, profile.Channels.size(),
        [&](std::size_t i) {
          name = rtl::DecodeCp932Lossless(profile.Channels[i].Name);
          return std::u16string_view(name);
        },
        [&](std::size_t i) {
          return profile::ChannelMarkedCp932(profile.Channels[i].Name, profile.Encoding);
        },
        start > 0
            ? rtl::DecodeCp932Lossless(profile.Channels[static_cast<std::size_t>(start) - 1].Name)
            : std::u16string(),
        rtl::DecodeCp932Lossless(profile.Message));
  }

  // One line per problem, each after its weight's label; errors only with errorLabel.
  void Put(std::string& to, bool errorLabel) {
    const auto label = [](profile::TWeight weight) {
      return std::string(profile::WeightLabel(weight));
    };
    for (const std::string& error : Errors)
      PutLines(to, Prefix + (errorLabel ? label(profile::TWeight::Refuses) : ""), error);
    for (const std::string& question : Questions)
      PutLines(to, Prefix + label(profile::TWeight::NeedsYes), question);
    if (Unsaid > 0) {
      Warned += Prefix;
      Warned += profile::WeightLabel(profile::TWeight::Warning);
      PutLine(Warned, "ほかに " + std::to_string(Unsaid) + " 件の警告があります。" +
                          "すべてを見るには qchannel check を使ってください。");
    }
    // Taken whole where nothing stands before them, as after a save.
    if (to.empty())
      to.swap(Warned);
    else
      to += Warned;
    Warned.clear();
    Said = Unsaid = 0;
  }

 private:
  // The lines of a warning about subject (nothing for the file as a whole). A text of several
  // sentences gives a line for each sentence after its first, which says what was measured and
  // so stands at the head of each.
  void Warn(std::string_view subject, std::string_view text) {
    if (Said == Cap) {
      ++Unsaid;
      return;
    }
    ++Said;
    const std::size_t head = text.find('\n');
    for (std::string_view rest = text.substr(head == std::string_view::npos ? 0 : head + 1);;) {
      const std::size_t end = rest.find('\n');
      Warned += Prefix;
      Warned += profile::WeightLabel(profile::TWeight::Warning);
      PutText(Warned, subject);
      if (head != std::string_view::npos) {
        PutText(Warned, text.substr(0, head));
        Warned += ' ';
      }
      PutLine(Warned, rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }

  // markedAt(i) says whether channel i has a mark, without its words or, where it can, its name.
  template <typename NameAt, typename MarkedAt>
  void Marks(irc::TEncoding encoding, std::size_t channels, NameAt nameAt, MarkedAt markedAt,
             std::u16string_view start, std::u16string_view message) {
    for (std::size_t i = 0; i < channels; ++i) {
      // Past the cap only counted.
      if (Said == Cap) {
        Unsaid += markedAt(i) ? 1 : 0;
        continue;
      }
      const std::u16string_view name = nameAt(i);
      if (const std::string mark = profile::ChannelMarkText(name, encoding); !mark.empty())
        Warn(ChannelPrefix(name), mark);
    }
    if (const std::string mark = profile::StartMessageMarkText(start, message, encoding);
        !mark.empty())
      Warn(FieldName(TField::Message) + ": ", mark);
  }

  static constexpr std::size_t kSavedWarnings = 20;
  std::string Prefix;
  std::string Warned;  // the warnings' lines as they are put
  std::size_t Cap = std::numeric_limits<std::size_t>::max(), Said = 0, Unsaid = 0;
};

// The options a command takes; "" for one that takes no value.
struct TOptionSpec {
  std::string_view Name;
  bool TakesValue;
  bool Repeats;
};

struct TArguments {
  std::vector<std::string> Files;
  std::map<std::string, std::vector<std::string>, std::less<>> Options;
  bool Help = false;

  bool Has(std::string_view name) const { return Options.find(name) != Options.end(); }
  const std::string* Value(std::string_view name) const {
    const auto found = Options.find(name);
    return found == Options.end() ? nullptr : &found->second.front();
  }
};

TArguments ParseArguments(const std::vector<std::string>& arguments,
                          std::span<const TOptionSpec> specs) {
  TArguments parsed;
  bool options = true;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options || argument == "-" || argument.empty() || argument.front() != '-') {
      parsed.Files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options = false;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      parsed.Help = true;
      continue;
    }
    // "--name=value" is "--name value".
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const auto option = std::find_if(specs.begin(), specs.end(),
                                     [&](const TOptionSpec& s) { return s.Name == name; });
    if (option == specs.end()) throw EUsage(profile::UnknownOptionText(name));
    std::string value;
    if (option->TakesValue) {
      if (equals != std::string::npos)
        value = argument.substr(equals + 1);
      else if (i + 1 < arguments.size())
        value = arguments[++i];
      else
        throw EUsage("オプション「" + name + "」には値が必要です。");
    } else if (equals != std::string::npos) {
      throw EUsage("オプション「" + name + "」は値を取りません。");
    }
    std::vector<std::string>& values = parsed.Options[name];
    if (!values.empty() && !option->Repeats)
      throw EUsage("オプション「" + name + "」が二度指定されています。");
    values.push_back(std::move(value));
  }
  return parsed;
}

// Exactly one file, named.
const std::string& OneFile(const TArguments& parsed) {
  if (parsed.Files.empty()) throw EUsage("ファイルを指定してください。");
  if (parsed.Files.size() > 1)
    throw EUsage("指定できるファイルは一つだけです (" + std::to_string(parsed.Files.size()) +
                 " 個が指定されました)。");
  if (parsed.Files.front().empty()) throw EUsage(std::string(profile::EmptyFileNameText));
  return parsed.Files.front();
}

std::u16string ArgumentText(const std::string& option, const std::string& value) {
  std::optional<std::u16string> text = rtl::Utf8ToUtf16(value);
  if (!text) throw EUsage("オプション「" + option + "」の値が UTF-8 の文字列ではありません。");
  return std::move(*text);
}

// Reads a channel file for show and check: a file that is not there is an error here, where the
// window's open dialog takes it for an empty file.
profile::TChannelProfile LoadExisting(const std::string& path) {
  if (rtl::PathKind(path) == rtl::TPathKind::Missing) rtl::ReadTextFile(path, 0);
  return profile::LoadProfile(path);
}

// The start channel named by text among names: the window's start list can only choose a
// channel of the list, found ignoring letter case. 0 and an error when it is none.
int StartEntryOf(std::u16string_view text, const std::vector<std::u16string>& names,
                 TFindings& findings) {
  if (text.empty()) return 0;
  const int found = profile::FindName(names, text);
  if (found < 0) {
    findings.Errors.push_back(FieldName(TField::StartChannel) + "「" + Utf8(text) + "」は" +
                              FieldName(TField::Channel) + "にありません。");
    return 0;
  }
  return found + 1;
}

std::vector<std::u16string> NamesOf(const profile::TFormText& form) {
  std::vector<std::u16string> names;
  names.reserve(form.Channels.size());
  for (const profile::TFormChannel& channel : form.Channels) names.push_back(channel.Name);
  return names;
}

std::vector<std::u16string> DecodedNames(const profile::TChannelProfile& profile) {
  std::vector<std::u16string> names;
  names.reserve(profile.Channels.size());
  for (const profile::TChannelEntry& channel : profile.Channels)
    names.push_back(rtl::DecodeCp932Lossless(channel.Name));
  return names;
}

// A file whose other content the save would lose is the window's question; here it is refused
// unless --force says yes.
bool SaveRefused(const profile::TSaveSession& session, bool force, TConsole& console) {
  if (force) return false;
  const std::optional<std::string> question = session.Question();
  if (!question) return false;
  PutLines(console.Err, "", *question);
  PutLine(console.Err, "保存しませんでした。保存するには --force を付けてください。");
  return true;
}

// --- show --------------------------------------------------------------------------------------

int Show(const TArguments& parsed, TConsole& console) {
  const std::string& path = OneFile(parsed);
  if (parsed.Has("--json")) {
    // The fields, the lines left out and the findings come from one read, so all are of one
    // version of the file.
    const profile::TReadFile read = profile::LoadProfileAndBytes(path);
    console.Out +=
        ShowJson(read.Profile, {read.Bytes.Data.get(), read.Bytes.Size}, read.Inspection).dump(2) +
        "\n";
    return kDone;
  }
  const profile::TChannelProfile profile = LoadExisting(path);
  const profile::TFormText form = profile::FormFromProfile(profile);
  auto caption = [](profile::TControl control) {
    return std::string(profile::Control(control).Caption);
  };
  std::string& out = console.Out;
  for (const profile::TSettingRow& row : profile::Settings()) {
    switch (row.Kind) {
      case profile::TSettingRow::Text:
        PutLine(out, FieldName(*row.Field) + ": " +
                         Utf8(row.Shown || form.StartEntry > 0 ? profile::ShownText(form, row)
                                                               : profile::NoStartChannel()));
        break;
      case profile::TSettingRow::Port:
        PutLine(out, FieldName(*row.Field) + ": " + Utf8(form.Port));
        break;
      case profile::TSettingRow::Encoding:
        PutLine(out, caption(profile::TControl::Label7) + ": " +
                         std::string(profile::EncodingCaption(form.Encoding)));
        break;
      case profile::TSettingRow::Channels:
        PutLine(out, FieldName(*row.Field) + ":");
        for (const profile::TFormChannel& channel : form.Channels)
          PutLine(out, std::string(channel.AutoConnect ? "  [x] " : "  [ ] ") + Utf8(channel.Name));
        break;
    }
  }
  return kDone;
}

// --- check -------------------------------------------------------------------------------------

// Every problem of a file as it stands: the port as the file holds it (the window would only
// bring it into range), names IRC cannot carry, what keeps the save button off, and the marks.
TFindings CheckProfile(const profile::TChannelProfile& profile, const profile::TFormText& form,
                       std::string_view prefix) {
  TFindings findings(prefix);
  findings.Problems(profile.Problems());
  findings.Refusals(NamesOf(form));
  findings.Readiness(form.Name, form.Channels.size());
  findings.Marks(form);
  return findings;
}

int Check(const TArguments& parsed, TConsole& console) {
  if (parsed.Files.empty()) throw EUsage("ファイルを指定してください。");
  int code = kDone;
  for (const std::string& path : parsed.Files) {
    try {
      if (path.empty()) throw EUsage(std::string(profile::EmptyFileNameText));
      const profile::TChannelProfile loaded = LoadExisting(path);
      const profile::TFormText form = profile::FormFromProfile(loaded);
      TFindings findings = CheckProfile(loaded, form, path + ": ");
      profile::TInspection inspection = profile::InspectChannelFile(path);
      profile::InspectFields(form.Name, form.Server, inspection);
      findings.Inspection(inspection);
      findings.Put(console.Out, true);
      if (!findings.Errors.empty() || !findings.Questions.empty()) code = std::max(code, kProblems);
    } catch (const EUsage&) {
      throw;
    } catch (...) {
      PutLines(console.Err, "", profile::ErrorMessage(std::current_exception()));
      code = kFileError;
    }
  }
  return code;
}

// --- set ---------------------------------------------------------------------------------------

int Set(const TArguments& parsed, TConsole& console) {
  const std::string& path = OneFile(parsed);
  if (parsed.Has("--start") && parsed.Has("--no-start"))
    throw EUsage("--start と --no-start は一緒には使えません。");
  std::optional<irc::TEncoding> encoding;
  if (const std::string* named = parsed.Value("--encoding")) {
    encoding = profile::EncodingNamed(&profile::TEncodingRow::CommandName, *named);
    if (!encoding)
      throw EUsage("--encoding には " +
                   profile::EncodingChoices(&profile::TEncodingRow::CommandName) +
                   " を指定してください (「" + *named + "」が指定されました)。");
  }
  // Every value is read before the file, so a mistake is told before anything is opened.
  auto text = [&](std::string_view option) -> std::optional<std::u16string> {
    const std::string* value = parsed.Value(option);
    if (!value) return std::nullopt;
    return ArgumentText(std::string(option), *value);
  };
  const std::optional<std::u16string> name = text("--name");
  const std::optional<std::u16string> server = text("--server");
  const std::optional<std::u16string> port = text("--port");
  const std::optional<std::u16string> start = text("--start");
  const std::optional<std::u16string> message = text("--message");
  struct TTyped {
    std::u16string Name;
    bool AutoConnect;
  };
  std::vector<TTyped> typed;
  if (const auto found = parsed.Options.find("--channel"); found != parsed.Options.end()) {
    for (const std::string& value : found->second) {
      // "NAME:off": a channel without its check mark; ":off" alone names no channel.
      const bool off = value.ends_with(":off");
      typed.push_back(
          {ArgumentText("--channel", off ? value.substr(0, value.size() - 4) : value), !off});
      if (typed.back().Name.empty()) throw EUsage("--channel のチャンネル名が空です。");
    }
  }

  // Read once, and held from that read to the commit, so that another save in between is
  // neither lost nor overwritten with what this one read before it.
  profile::TSaveSession session(path);
  const bool exists = session.Exists();
  profile::TChannelProfile profile =
      exists ? session.Load() : profile::EncodeForm(profile::DefaultForm()).Profile;

  // Only what is named changes; each text passes the window's encoder, which finds every
  // problem of every field in one pass.
  TFindings findings(path + ": ");
  profile::TTextEncoder encoder;
  if (name) profile.Name = encoder.Encode(*name, TField::Name);
  if (server) profile.Server = encoder.Encode(*server, TField::Server);
  if (port) profile.Port = profile::TypedPort(*port);
  if (encoding) profile.Encoding = *encoding;
  if (!typed.empty()) {
    std::vector<std::u16string> names;
    std::vector<bool> marks;
    for (const TTyped& channel : typed) {
      std::optional<profile::TChannelAdd> add;
      try {
        add = profile::AddChannel(channel.Name, names);
      } catch (const profile::EProfileError& refusal) {
        findings.Errors.push_back(ChannelPrefix(channel.Name) + refusal.what());
        continue;
      }
      if (add->Existing >= 0)
        throw EUsage("チャンネル「" + Utf8(add->Name) + "」が二度指定されています。");
      names.push_back(add->Name);
      marks.push_back(channel.AutoConnect);
    }
    // The start channel stays where the new list still has it, as the window's start list does
    // when channels are removed.
    const std::vector<std::u16string> entries = profile::StartEntries(names);
    const int kept =
        profile::KeptStartEntry(entries, rtl::DecodeCp932Lossless(profile.StartChannel));
    profile.Channels.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
      profile.Channels.push_back({encoder.Encode(names[i], TField::Channel, names[i]), marks[i]});
    profile.StartChannel =
        kept > 0 ? profile.Channels[static_cast<std::size_t>(kept) - 1].Name : std::string();
  }
  if (start) {
    // Typed as a channel is typed.
    const std::u16string wanted = irc::TypedChannelName(*start);
    const int entry = StartEntryOf(wanted, DecodedNames(profile), findings);
    if (entry > 0)
      profile.StartChannel = profile.Channels[static_cast<std::size_t>(entry) - 1].Name;
  }
  if (parsed.Has("--no-start")) profile.StartChannel.clear();
  if (message) profile.Message = encoder.Encode(*message, TField::Message);

  findings.Problems(encoder.Problems());
  std::vector<profile::TProblem> problems = profile.Problems();
  // A port given is named as given, as the window names what was typed; one read from the file
  // is named as the file holds it.
  if (port) profile::NamePortAsTyped(problems, *port);
  findings.Problems(problems);
  // A typed name counts as given even where none of it could be encoded, as in the window; so
  // does a channel refused above, which has its own message already.
  findings.Readiness(name ? *name : rtl::DecodeCp932Lossless(profile.Name),
                     typed.empty() ? profile.Channels.size() : typed.size());
  if (!findings.Errors.empty()) {
    findings.Put(console.Err, false);
    return kProblems;
  }
  if (exists && SaveRefused(session, parsed.Has("--force"), console)) return kProblems;
  // Only the fields named change; every other line stays as the file has it.
  profile::TWrittenFields fields;
  for (const profile::TSettingRow& row : profile::Settings())
    fields.*row.Written = parsed.Has(row.Option);
  // A new list of channels keeps the start channel only where it still has it.
  fields.StartChannel = fields.StartChannel || fields.Channels || parsed.Has("--no-start");
  session.Save(profile, fields);
  findings.CapWarnings();
  findings.Marks(profile);
  findings.Put(console.Err, true);
  PutLine(console.Out, profile::SavedMessage(profile::DisplayName(path)));
  return kDone;
}

// --- new ---------------------------------------------------------------------------------------

std::string JoinPath(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  constexpr std::string_view separators = "\\/";
  constexpr char separator = '\\';
#else
  constexpr std::string_view separators = "/";
  constexpr char separator = '/';
#endif
  if (!folder.empty() && separators.find(folder.back()) != std::string_view::npos)
    return folder + name;
  return folder + separator + name;
}

std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// A symbolic link, dangling or not, is not followed to say so.
bool IsLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(NativePath(path), error));
}

// Something is there: a name the system cannot even look up (too long, say) is no file that
// exists, and writing it tells why.
bool Exists(const std::string& path) {
  const rtl::TPathKind kind = rtl::PathKind(path);
  return kind != rtl::TPathKind::Missing && kind != rtl::TPathKind::Unknown;
}

// Puts back what a failed run of new changed: files it made go, files it replaced get their
// bytes back.
class TUndo {
 public:
  TUndo() = default;
  TUndo(const TUndo&) = delete;
  TUndo& operator=(const TUndo&) = delete;
  ~TUndo() {
    // The last change first.
    std::reverse(done_.begin(), done_.end());
    for (const auto& [path, before] : done_) {
      try {
        if (before) {
          rtl::TTextFileWriter writer(path, 0);
          writer.Write(*before);
          writer.Commit();
        } else if (!IsLink(path)) {
          // Only the file this run made goes; a link put there meanwhile is not this run's.
          std::error_code ignored;
          std::filesystem::remove(NativePath(path), ignored);
        }
      } catch (...) {
        // The error that ended the run is the one reported; nothing more can be done here.
      }
    }
  }
  // Before path is written: nothing when it does not exist yet.
  void Remember(const std::string& path, std::optional<std::string> before) {
    done_.emplace_back(path, std::move(before));
  }
  void Keep() { done_.clear(); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> done_;
};

int New(const TArguments& parsed, TConsole& console) {
  const std::string* document = parsed.Value("--json");
  if (!document) throw EUsage("--json で JSON の文書を指定してください (標準入力なら --json -)。");
  const std::string* folder = parsed.Value("--out-dir");
  if (folder && !parsed.Files.empty())
    throw EUsage("--out-dir を使うときは、ファイルは JSON の各要素の「file」で指定します。");
  if (!folder) OneFile(parsed);
  if (folder && folder->empty()) throw EUsage("--out-dir のフォルダー名が空です。");
  const bool force = parsed.Has("--force");

  std::string source = *document == "-" ? std::string("標準入力") : *document;
  std::vector<TSpec> specs;
  try {
    // Read only up to the bound, so input without end costs no more than a document may.
    std::string input;
    rtl::TTextBuffer bytes;
    std::string_view text;
    if (*document == "-") {
      input = console.ReadInput(kMaxJsonBytes);
      text = input;
    } else {
      try {
        bytes = rtl::ReadTextFile(*document, 0, kMaxJsonBytes);
      } catch (const rtl::EInOutError& error) {
        if (error.Failure != rtl::TIoFailure::TooLarge) throw;
        throw EJsonError(DocumentTooLargeText(source));
      }
      text = {bytes.Data.get(), bytes.Size};
    }
    specs = ReadSpecs(ParseJson(text, source), folder != nullptr, source);
  } catch (const EJsonError& error) {
    PutLines(console.Err, "", error.what());
    return kUsage;
  }
  if (folder && rtl::PathKind(*folder) != rtl::TPathKind::Folder) {
    PutLine(console.Err, profile::NotAFolderMessage(*folder));
    return kFileError;
  }

  struct TTarget {
    std::string Path;
    profile::TChannelProfile Profile;
    TFindings Findings;
  };
  std::vector<TTarget> targets;
  bool refused = false;
  // File names by the form under which Windows takes them: the files go to Windows users, so
  // two names one of their folders would take for one file are refused everywhere.
  std::map<std::u16string, std::string> taken;
  for (TSpec& entry : specs) {
    const std::string path = folder ? JoinPath(*folder, entry.File) : parsed.Files.front();
    TTarget target{path, {}, TFindings(path + ": ")};
    TFindings& findings = target.Findings;
    if (folder) {
      const auto [at, fresh] = taken.emplace(
          profile::WindowsNameKey(rtl::Utf8ToUtf16(entry.File).value_or(u"")), entry.Pointer);
      if (!fresh)
        findings.Errors.push_back(source + ": " + entry.Pointer + "/file: 「" + entry.File +
                                  "」は " + at->second + "/file と同じファイルです。");
      // A link in the folder would take the file elsewhere, and the undo would delete the link.
      if (IsLink(target.Path)) findings.Errors.push_back(profile::SymbolicLinkMessage(target.Path));
    }
    // Channel names are taken as a file holds them, as a load takes them: no prefix is added.
    entry.Form.StartEntry = StartEntryOf(entry.Start, NamesOf(entry.Form), findings);
    profile::TEncodedForm encoded = profile::EncodeForm(entry.Form);
    findings.Refusals(NamesOf(entry.Form));
    findings.Problems(encoded.Problems);
    findings.Readiness(entry.Form.Name, entry.Form.Channels.size());
    if (findings.Errors.empty() && Exists(target.Path) && !force)
      findings.Errors.push_back("「" + target.Path +
                                "」はすでにあります。上書きするには --force を付けてください。");
    // What the next load would refuse is refused before any file is written, in its words.
    if (findings.Errors.empty())
      if (std::string refusal = profile::SaveRefusal(encoded.Profile, target.Path);
          !refusal.empty())
        findings.Errors.push_back(std::move(refusal));
    if (!findings.Errors.empty()) {
      findings.Put(console.Err, false);
      refused = true;
    }
    findings.CapWarnings();
    findings.Marks(entry.Form);
    target.Profile = std::move(encoded.Profile);
    targets.push_back(std::move(target));
  }
  if (refused) return kProblems;

  // Every file is written, or none: a failure takes back what was written before it. What the
  // undo needs is read before the first write, each file within the bound a save keeps to (the
  // save refuses a larger one anyway), so a file that cannot be kept stops the run before it
  // starts.
  std::vector<std::optional<std::string>> before(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // Only --force gets here with an existing file: it answers the window's question too.
    if (rtl::PathKind(targets[i].Path) == rtl::TPathKind::Missing) continue;
    const rtl::TTextBuffer bytes = ini::ReadBounded(targets[i].Path, ini::kFileReadBuffer);
    before[i].emplace(bytes.Data.get(), bytes.Size);
  }
  TUndo undo;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    undo.Remember(targets[i].Path, std::move(before[i]));
    profile::SaveProfile(targets[i].Profile, targets[i].Path);
  }
  undo.Keep();
  for (TTarget& target : targets) {
    // Refused files stopped the run above: what is left to say are warnings.
    target.Findings.Put(console.Err, true);
    PutLine(console.Out, profile::SavedMessage(profile::DisplayName(target.Path)));
  }
  return kDone;
}

}  // namespace

std::string ReadStream(std::FILE* stream, std::size_t limit) {
  std::string text;
  char buffer[65536];
  // One byte past the bound tells the caller that there is more; reading stops there.
  while (text.size() <= limit) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - text.size());
    const std::size_t got = std::fread(buffer, 1, want, stream);
    if (got == 0) break;
    // Grown by doubling up to the bound and no further, so the text never holds twice the bound.
    if (text.size() + got > text.capacity())
      text.reserve(std::min(std::max(text.capacity() * 2, text.size() + got), limit + 1));
    text.append(buffer, got);
  }
  if (std::ferror(stream))
    throw rtl::EInOutError(rtl::TIoFailure::Read, "-", EIO, profile::StandardInputMessage());
  return text;
}

int Run(const std::vector<std::string>& arguments, TConsole& console) {
  const std::string program = profile::ProgramName(arguments.empty() ? "" : arguments.front());
  const std::string command = arguments.size() > 1 ? arguments[1] : std::string();
  try {
    if (arguments.size() < 2) throw EUsage("コマンドを指定してください (show、check、set、new)。");
    if (command == "-h" || command == "--help" || command == "help") {
      console.Out += HelpText(program, console.Japanese);
      return kDone;
    }
    if (command == "-v" || command == "--version") {
      console.Out += program + " " QS_VERSION "\n";
      return kDone;
    }
    TArguments parsed;
    int (*run)(const TArguments&, TConsole&) = nullptr;
    if (command == "show") {
      constexpr TOptionSpec options[] = {{"--json", false, false}};
      parsed = ParseArguments(arguments, options);
      run = Show;
    } else if (command == "check") {
      parsed = ParseArguments(arguments, {});
      run = Check;
    } else if (command == "set") {
      // An option per setting, taking its value; only the channels' repeats.
      std::vector<TOptionSpec> options;
      for (const profile::TSettingRow& row : profile::Settings())
        options.push_back({row.Option, true, row.Kind == profile::TSettingRow::Channels});
      options.push_back({"--no-start", false, false});
      options.push_back({"--force", false, false});
      parsed = ParseArguments(arguments, options);
      run = Set;
    } else if (command == "new") {
      constexpr TOptionSpec options[] = {
          {"--json", true, false}, {"--out-dir", true, false}, {"--force", false, false}};
      parsed = ParseArguments(arguments, options);
      run = New;
    } else if (!command.empty() && command.front() == '-') {
      throw EUsage(profile::UnknownOptionText(command));
    } else {
      throw EUsage("不明なコマンド「" + command + "」です (show、check、set、new)。");
    }
    if (parsed.Help) {
      console.Out += HelpText(program, console.Japanese);
      return kDone;
    }
    return run(parsed, console);
  } catch (const EUsage& mistake) {
    const std::string refusal = profile::UsageRefusal(program, mistake.what());
    PutLines(console.Err, "", std::string_view(refusal).substr(0, refusal.size() - 1));
    return kUsage;
  } catch (...) {
    // A file that cannot be read or written, or memory that ran out: the core's words, which
    // name the file.
    PutLines(console.Err, "", profile::ErrorMessage(std::current_exception()));
    return kFileError;
  }
}

}  // namespace qchannel
