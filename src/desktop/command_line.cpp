#include "desktop/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace desktop {
namespace {

CommandLineResult endAtOnce(int exitStatus, const QString& standardOutput, const QString& standardError) {
  return {
      .run = std::nullopt, .exitStatus = exitStatus, .standardOutput = standardOutput, .standardError = standardError};
}

}  // namespace

// Qt's own help option would also offer --help-all, whose text only Qt's
// exiting process() can print; this help is the program's alone.
CommandLineResult parseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("A player for tracker music modules and their play lists."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and ends."));
  const QCommandLineOption repeat(QStringLiteral("repeat"),
                                  QStringLiteral("Lets songs that loop play on for ever, as the module library "
                                                 "plays them. Without it, a song ends when it would start over, "
                                                 "and the play list moves on."));
  parser.addOption(help);
  parser.addOption(repeat);

  if (!parser.parse(arguments)) {
    return endAtOnce(usageErrorStatus, QString(), parser.errorText() + u'\n' + parser.helpText());
  }
  if (parser.isSet(help)) return endAtOnce(0, parser.helpText(), QString());
  return {.run = CommandLine{.repeat = parser.isSet(repeat)},
          .exitStatus = 0,
          .standardOutput = QString(),
          .standardError = QString()};
}

}  // namespace desktop
