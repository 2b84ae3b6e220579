/*
 * Turns the program's arguments into either the choices for a run or a text and status to end
 * with; it neither prints nor exits itself. parseCommandLine first drops what Qt reads for itself,
 * gives the rest to QCommandLineParser and then checks the separation's range by hand.
 * windowSystemAtHand needs the full arguments instead, since -platform and -display are among
 * those dropped. Files come out of the parsing as they were typed, and absoluteFiles is a separate
 * step.
 */
#include "desktop/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <array>

#include "app/program_version.h"
#include "app/strip_commands.h"

namespace desktop {
namespace {

// The options Qt 6 takes out of the arguments when the application object
// starts, with one dash or two: those of every platform, then the X11 ones.
constexpr auto qtOptionsWithValue =
    std::to_array<QStringView>({u"platform", u"platformpluginpath", u"platformtheme", u"plugin", u"qwindowgeometry",
                                u"qwindowicon", u"qwindowtitle", u"session", u"style", u"stylesheet", u"display",
                                u"geometry", u"title", u"icon", u"name", u"visual"});
// These take no value, so the argument after one of them is kept.
constexpr auto qtSwitches =
    std::to_array<QStringView>({u"reverse", u"widgetcount", u"testability", u"nograb", u"dograb"});
// These also take their value after an equals sign, in the same argument.
constexpr auto qtOptionsWithSign = std::to_array<QStringView>({u"style=", u"stylesheet=", u"qmljsdebugger="});

bool isOneOf(QStringView name, const auto& names) { return std::find(names.begin(), names.end(), name) != names.end(); }

// For the names that end in an equals sign: "style=fusion" starts with "style=", whereas "style"
// alone is matched by isOneOf and takes the next argument as its value.
bool startsWithOneOf(QStringView name, const auto& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [name](QStringView prefix) { return name.startsWith(prefix); });
}

// The option's name without its one or two dashes; empty for anything else.
QStringView optionName(const QString& argument) {
  // The result is a view into the argument, so the argument must outlive it. A lone "-" gives an
  // empty name too, which matches no option.
  if (!argument.startsWith(u'-')) return {};
  return QStringView(argument).mid(argument.startsWith(u"--") ? 2 : 1);
}

// The arguments without Qt's own options and their values. After "--" every
// argument is a file.
QStringList withoutQtOptions(const QStringList& arguments) {
  QStringList left;
  for (qsizetype index = 0; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    // The "--" itself is kept, so that QCommandLineParser also takes what follows as files, even
    // names that begin with a dash.
    if (argument == u"--") return left + arguments.mid(index);
    const QStringView name = optionName(argument);
    if (isOneOf(name, qtOptionsWithValue)) {
      // Steps over the value as well: "loomtune -style fusion a.mod" leaves "loomtune a.mod". When
      // the option comes last without a value, the loop just ends.
      ++index;
    } else if (!isOneOf(name, qtSwitches) && !startsWithOneOf(name, qtOptionsWithSign)) {
      left << argument;
    }
  }
  return left;
}

// 0 to 100, in decimal digits only.
std::optional<int> separationPercent(const QString& text) {
  // The digits are checked first because toInt would also accept a sign. Three digits at most
  // cannot overflow: "007" gives 7, "101" passes here but fails the range below, and "+5" or an
  // empty text is refused.
  const bool digits = !text.isEmpty() && text.size() <= 3 &&
                      std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  const int value = digits ? text.toInt() : -1;
  return value >= 0 && value <= 100 ? std::optional<int>(value) : std::nullopt;
}

// The window's keys, which nothing else on the command line tells.
QString keysHelp() {
  return QStringLiteral("\nKeys in the window:\n") +
         QString::fromStdU16String(cellKeysHelp() +
                                   keysHelpLine(u"Menu", u"Opens the window's menu, which also lists these"));
}

// The empty run is what tells the caller to print the texts and end with the status.
CommandLineResult endAtOnce(int exitStatus, const QString& standardOutput, const QString& standardError) {
  return {
      .run = std::nullopt, .exitStatus = exitStatus, .standardOutput = standardOutput, .standardError = standardError};
}

}  // namespace

bool windowSystemAtHand(const QStringList& arguments, const QProcessEnvironment& environment) {
  // A variable that is set but empty counts as not set.
  const auto isSet = [&environment](const QString& name) { return !environment.value(name).isEmpty(); };
  if (isSet(QStringLiteral("DISPLAY")) || isSet(QStringLiteral("WAYLAND_DISPLAY")) ||
      isSet(QStringLiteral("QT_QPA_PLATFORM"))) {
    return true;
  }
  // Starts after the program's name and stops before the last argument, since an option counts
  // only with a value behind it: a closing "-platform" names no platform. After "--" there are
  // only files.
  for (qsizetype index = 1; index + 1 < arguments.size() && arguments[index] != u"--"; ++index) {
    const QStringView name = optionName(arguments[index]);
    if (name == u"platform" || name == u"display") return true;
  }
  return false;
}

// Qt's own help and version options would also offer --help-all, and print
// only through Qt's exiting process(); these texts are the program's alone.
// Qt's own options are passed over here: Qt reads them itself.
CommandLineResult parseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A player for tracker music modules and their play lists."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and ends."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the program's version and ends."));
  const QCommandLineOption repeat(QStringLiteral("repeat"),
                                  QStringLiteral("Lets songs that loop play on for ever, as the module library "
                                                 "plays them. Without it, a song ends when it would start over, "
                                                 "and the play list moves on."));
  const QCommandLineOption separation(
      QStringLiteral("separation"),
      QStringLiteral("Plays this run with a stereo separation of N percent, from 0 (both channels alike) to 100 "
                     "(the modules' own panning, the default)."),
      QStringLiteral("N"));
  const QCommandLineOption interpolate(QStringLiteral("interpolate"),
                                       QStringLiteral("Mixes this run with interpolation between sample points."));
  const QCommandLineOption noRestore(QStringLiteral("no-restore"),
                                     QStringLiteral("Starts with an empty list and the default settings, whatever "
                                                    "list and settings are kept."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(repeat);
  parser.addOption(separation);
  parser.addOption(interpolate);
  const QCommandLineOption verbose(QStringLiteral("verbose"),
                                   QStringLiteral("Tells on standard error which of SDL's sound backends plays."));
  parser.addOption(noRestore);
  parser.addOption(verbose);
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("Module files, .mpl play lists or folders of modules to play, in "
                                              "this order. With a Loomtune already running they go to its list."),
                               QStringLiteral("[FILE...]"));

  // parse() reports a fault by returning false, where process() would end the program itself. The
  // program's name is still the first argument here, as parse() expects and skips it.
  if (!parser.parse(withoutQtOptions(arguments))) {
    return endAtOnce(usageErrorStatus, QString(), parser.errorText() + u'\n' + parser.helpText());
  }
  // Help goes before version when both are given, and both go before the check of the separation,
  // so "--help --separation 500" shows the help. An unknown option has already ended in the usage
  // error above.
  if (parser.isSet(help)) return endAtOnce(0, parser.helpText() + keysHelp(), QString());
  if (parser.isSet(version)) return endAtOnce(0, QString::fromUtf16(programNameAndVersion) + u'\n', QString());
  // Stays empty when the option is not given, so that the run can tell this from a chosen 100.
  std::optional<int> percent;
  if (parser.isSet(separation)) {
    // When the option is repeated, value() gives the last one: "--separation 20 --separation 50"
    // plays with 50.
    percent = separationPercent(parser.value(separation));
    if (!percent) {
      return endAtOnce(usageErrorStatus, QString(),
                       QStringLiteral("The separation must be a whole number from 0 to 100, not '%1'.\n")
                               .arg(parser.value(separation)) +
                           parser.helpText());
    }
  }
  return {.run = CommandLine{.repeat = parser.isSet(repeat),
                             .separationPercent = percent,
                             .interpolate = parser.isSet(interpolate),
                             .noRestore = parser.isSet(noRestore),
                             .verbose = parser.isSet(verbose),
                             .files = parser.positionalArguments()},
          .exitStatus = 0,
          .standardOutput = QString(),
          .standardError = QString()};
}

// An empty name stays empty: it names no file, not the working directory.
QStringList absoluteFiles(const QStringList& files, const QDir& workingDirectory) {
  QString folder = workingDirectory.absolutePath();
  // The root folder already ends in a slash and must not get a second one. From "/home/u", the
  // name "a/../b" becomes "/home/u/a/../b".
  if (!folder.endsWith(u'/')) folder += u'/';
  QStringList absolute;
  for (const QString& file : files) absolute << (file.isEmpty() || file.startsWith(u'/') ? file : folder + file);
  return absolute;
}

}  // namespace desktop
