#include "shell/HalvixLauncher.h"

#include "shell/core/AppBundle.h"
#include "shell/core/LauncherBuild.h"
#include "shell/core/SandboxCommand.h"

#include <QCoreApplication>
#include <QPointer>

bool HalvixLauncher::isSandboxClient() { return LauncherBuild::isSandboxClient(AppBundle::main()); }

bool HalvixLauncher::isTopologyPreview() { return LauncherBuild::isTopologyPreview(AppBundle::main()); }

QString HalvixLauncher::installedVersion() { return LauncherBuild::installedVersion(AppBundle::main()); }

void HalvixLauncher::runCLI(const QStringList& arguments, CliCompletion completion) {
  if (isSandboxClient()) {
    runSandboxCommand(arguments, completion);
    return;
  }
  const QPointer<HalvixLauncher> self(this);
  CommandRunner::run(
      arguments, updating,
      [self](const BackendProcessPtr& process) {
        if (self && self->updating) self->operatingProcess = process;
      },
      [self, completion = std::move(completion)](const BackendProcessPtr& process, const CommandOutcome& outcome) {
        // A later command of the same operation may have replaced this one; leave that one in place.
        if (self && self->operatingProcess == process) self->operatingProcess = nullptr;
        completion(outcome.status, outcome.reply, outcome.code);
      });
}

void HalvixLauncher::runSandboxCommand(const QStringList& arguments, const CliCompletion& completion) {
  // The development server is reached through the flight home's relay client, which is not part of this
  // build yet; without it the sandbox client has no server to ask.
  (void)arguments;
  const CommandOutcome outcome = sandboxUnavailableOutcome();
  completion(outcome.status, outcome.reply, outcome.code);
}

void HalvixLauncher::requestTermination() { QCoreApplication::quit(); }
