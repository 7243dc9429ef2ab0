/*
 * Remembers the user's consent answer and runs the form that asks for it. Construction loads a
 * saved answer, but status_ stays Unknown until a RequestConsentInfoUpdate succeeds, so that call
 * has to come before the form. Answer, reached from a button or called directly, stores the choice
 * and hands the waiting completion to the worker. onFormDone_ doubles as the flag that a form is
 * up.
 */
#include "engine/sdk/local_consent.h"

#include <cstdio>
#include <system_error>

#include "engine/io/file_util.h"
#include "engine/io/resources.h"
#include "engine/io/settings.h"
#include "engine/io/utf8.h"
#include "engine/ui/button.h"

namespace engine {

LocalConsentOptions LocalConsentOptions::FromSettings(const nlohmann::json& settings) {
  LocalConsentOptions o;
  o.updateLatency =
      GetSettingBounded(settings, "consent/updateLatency", 0, 3600, o.updateLatency, "consent");
  o.updateFails = GetSettingBool(settings, "consent/updateFails", o.updateFails);
  return o;
}

LocalConsent::LocalConsent(Engine& engine, LocalConsentOptions options, Sink sink)
    : engine_(engine), options_(std::move(options)), sink_(std::move(sink)) {
  LoadState();
}

std::shared_ptr<LocalConsent> LocalConsent::Install(Engine& engine, LocalConsentOptions options,
                                                    Sink sink) {
  if (auto* old = dynamic_cast<LocalConsent*>(engine.Service<ConsentSdk>()))
    engine.RemoveSystem(FrameStage::Input, old);
  auto module = std::make_shared<LocalConsent>(engine, std::move(options), std::move(sink));
  engine.Provide<ConsentSdk>(module);
  engine.AddSystem(FrameStage::Input, module.get());
  return module;
}

void LocalConsent::LoadState() {
  if (options_.stateFile.empty()) return;
  int error = 0;
  const auto bytes = io_detail::ReadWholeFile(options_.stateFile, error);
  if (!bytes) {
    // A missing file is the normal first run and stays silent. After any read error the user
    // counts as not having answered.
    if (error != ENOENT)
      std::fprintf(stderr, "consent: cannot read %s: %s\n", options_.stateFile.string().c_str(),
                   io_detail::ErrorText(error).c_str());
    return;
  }
  const auto state = nlohmann::json::parse(*bytes, nullptr, false);
  // Broken JSON parses to a discarded value, which fails is_object; that test comes first because
  // value() throws on a non-object. A missing key yields null, so {"answered": true} alone counts
  // as damaged.
  if (!state.is_object() || !state.value("answered", nlohmann::json()).is_boolean() ||
      !state.value("consent", nlohmann::json()).is_boolean()) {
    const std::string file = Printable(options_.stateFile.string());
    if (const auto aside = io_detail::SetAside(options_.stateFile, error)) {
      std::fprintf(stderr, "consent: damaged state %s set aside as %s; asking again\n",
                   file.c_str(), Printable(aside->filename().string()).c_str());
    } else {
      std::fprintf(stderr,
                   "consent: damaged state %s could not be set aside (%s); asking again, and the "
                   "answer will replace it\n",
                   file.c_str(), io_detail::ErrorText(error).c_str());
    }
    return;
  }
  answered_ = state["answered"].get<bool>();
  consented_ = answered_ && state["consent"].get<bool>();
}

// Writes a temporary file and renames it over the old one, so a crash during the write leaves the
// earlier state whole. Failures are logged but not returned: the answer still holds for this run.
void LocalConsent::SaveState() {
  if (options_.stateFile.empty()) return;
  const std::string bytes =
      nlohmann::json{{"answered", answered_}, {"consent", consented_.load()}}.dump();
  auto temp = options_.stateFile;
  temp += ".tmp";
  int error = 0;
  std::error_code ec;
  std::filesystem::create_directories(options_.stateFile.parent_path(), ec);
  // The data folder is locked for the run, so a leftover temporary file is a crash's.
  std::filesystem::remove(temp, ec);
  if (!io_detail::WriteNewFileDurably(temp, bytes, error)) {
    std::fprintf(stderr, "consent: cannot write %s: %s\n", temp.string().c_str(),
                 io_detail::ErrorText(error).c_str());
    return;
  }
  std::filesystem::rename(temp, options_.stateFile, ec);
  if (ec) {
    std::fprintf(stderr, "consent: cannot write %s: %s\n", options_.stateFile.string().c_str(),
                 ec.message().c_str());
    return;
  }
  io_detail::SyncFolder(options_.stateFile.parent_path(), error);
}

void LocalConsent::Report(const std::string& what, nlohmann::json data) {
  if (sink_) sink_(what, data);
}

void LocalConsent::RequestConsentInfoUpdate(const ConsentRequestParameters&, Completion onDone) {
  ConsentStatus next = ConsentStatus::NotRequired;
  // Worked out here because answered_ belongs to the main thread; the worker just stores the
  // result. When consent is not required, a saved answer does not affect the status.
  if (options_.required) next = answered_ ? ConsentStatus::Obtained : ConsentStatus::Required;
  const bool fails = options_.updateFails;
  worker_.Post(options_.updateLatency, [this, next, fails, onDone = std::move(onDone)] {
    if (fails) {
      if (onDone) onDone(ConsentError{1, "consent information could not be updated"});
      return;
    }
    status_ = next;
    if (onDone) onDone(std::nullopt);
  });
}

void LocalConsent::LoadAndShowConsentFormIfRequired(Completion onDone) {
  // Also taken while the status is Unknown or a form is already up; a second caller then completes
  // without waiting for the answer.
  if (status_.load() != ConsentStatus::Required || onFormDone_) {
    worker_.Post(0, [onDone = std::move(onDone)] {
      if (onDone) onDone(std::nullopt);
    });
    return;
  }
  // Must not be empty while the form is up, since formShown and Answer test it, so a missing
  // completion becomes one that does nothing.
  onFormDone_ = onDone ? std::move(onDone) : [](std::optional<ConsentError>) {};
  Report("consent_form", {});
  GameObject* form = form_.get();
  auto* resources = engine_.Service<Resources>();
  // The buttons are connected once, when the form is made; later calls reuse it. Without Resources
  // nothing is drawn, but Answer still works.
  if (!form && resources) {
    form = resources->Instantiate("Prefabs/Sdk/ConsentForm", nullptr);
    if (form) {
      engine_.KeepAcrossLoads(form);
      form_ = form->ref();
      for (const auto& [path, consent] : {std::pair{"btn_consent", true}, {"btn_refuse", false}}) {
        GameObject* child = form->Find(path);
        if (auto* button = child ? child->GetComponent<Button>() : nullptr)
          formButtons_.Add(button->OnClick.Add([this, consent = consent] { Answer(consent); }));
      }
    }
  }
  if (form) form->SetActive(true);
}

bool LocalConsent::Answer(bool consent) {
  if (!onFormDone_) return false;
  answered_ = true;
  // Stored before status_, so a thread that sees Obtained reads this answer and not an older one.
  consented_ = consent;
  status_ = ConsentStatus::Obtained;
  SaveState();
  Report("consent_answer", {{"consent", consent}});
  if (GameObject* form = form_.get()) form->SetActive(false);
  worker_.Post(0, [onDone = std::move(onFormDone_)] { onDone(std::nullopt); });
  // A moved-from function has an unspecified state; null marks the form as down, so a second press
  // returns false.
  onFormDone_ = nullptr;
  return true;
}

void LocalConsent::RunFrameStage(Engine& engine) {
  worker_.Advance(engine.time().realTime);
}

}  // namespace engine
