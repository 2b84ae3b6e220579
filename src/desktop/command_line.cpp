#include "desktop/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include "app/program_version.h"

namespace desktop {
namespace {

CommandLineResult endAtOnce(int exitStatus, const QString& standardOutput, const QString& standardError) {
  return {
      .run = std::nullopt, .exitStatus = exitStatus, .standardOutput = standardOutput, .standardError = standardError};
}

}  // namespace

// Qt's own help and version options would also offer --help-all, and print
// only through Qt's exiting process(); these texts are the program's alone.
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
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(repeat);
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("Module files, .mpl play lists or folders of modules to play, in "
                                              "this order. With a Loomtune already running they go to its list."),
                               QStringLiteral("[FILE...]"));

  if (!parser.parse(arguments)) {
    return endAtOnce(usageErrorStatus, QString(), parser.errorText() + u'\n' + parser.helpText());
  }
  if (parser.isSet(help)) return endAtOnce(0, parser.helpText(), QString());
  if (parser.isSet(version)) return endAtOnce(0, QString::fromUtf16(programNameAndVersion) + u'\n', QString());
  return {.run = CommandLine{.repeat = parser.isSet(repeat), .files = parser.positionalArguments()},
          .exitStatus = 0,
          .standardOutput = QString(),
          .standardError = QString()};
}

// An empty name stays empty: it names no file, not the working directory.
QStringList absoluteFiles(const QStringList& files, const QDir& workingDirectory) {
  QString folder = workingDirectory.absolutePath();
  if (!folder.endsWith(u'/')) folder += u'/';
  QStringList absolute;
  for (const QString& file : files) absolute << (file.isEmpty() || file.startsWith(u'/') ? file : folder + file);
  return absolute;
}

}  // namespace desktop
