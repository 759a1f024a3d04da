// The AI settings, the engine of each AI operation and the connection test.
#include "learnapp/controller/ai/ai_controller.hpp"

#include "learnapp/controller/ai/stored_key_transport.hpp"
#include "learnapp/platform/model_credential_store.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnapp/platform/syllabus_folder.hpp"
#include "learnkit/ai/ai_http_client.hpp"
#include "learnkit/ai/ai_study_engine.hpp"
#include "learnkit/ai/official_syllabus_source.hpp"
#include "learnkit/cloud/cloud_api_client.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// The membership service's AI proxy below its base URL, or nothing when the base is unusable.
std::optional<std::string> aiProxyURL(const std::string& cloudEndpoint)
{
    try {
        auto url = CloudAPIClient(cloudEndpoint).endpoint();
        // Adds the slash only where it is missing, so a base with or without one gives the same
        // URL. engine() compares that URL as an exact string.
        if (!url.ends_with('/')) url += '/';
        return url + "v1/ai/chat/completions";
    } catch (const std::exception&) {
        // An empty optional compares unequal to every endpoint, so engine() then leaves the
        // member's token unused.
        return std::nullopt;
    }
}

} // namespace

AIController::AIController(RecordsAccess& records, Host& host, Facilities facilities, QObject* parent)
    : QObject(parent), records_(records), host_(host), facilities_(std::move(facilities))
{
}

AIController::~AIController()
{
    // Only the grading and calibration tasks have handles to cancel; the connection test and the
    // key save run without one.
    if (gradingTask_) gradingTask_->cancel();
    if (calibrationTask_) calibrationTask_->cancel();
}

void AIController::setStatus(std::string text)
{
    status_ = std::move(text);
    Q_EMIT changed();
}

void AIController::loadSaved()
{
    const auto bytes = facilities_.defaults->bytes("aiConfiguration");
    if (!bytes) return;
    try {
        auto saved = json::decode<AIConfiguration>(*bytes);
        // The preset steps in only when both fields are empty; a configuration with just one of
        // them missing is kept as saved.
        if (saved.endpoint.empty() && saved.model.empty()) saved = AIConfiguration::remotePreset();
        // Assigned last, so a decoding error leaves the current configuration untouched.
        configuration_ = std::move(saved);
    } catch (const std::exception&) {
    }
}

void AIController::useConfiguration(AIConfiguration configuration)
{
    configuration_ = std::move(configuration);
    Q_EMIT changed();
}

// Picks the transport in a fixed order: a key passed in, then the member's token, then the stored
// key. An engine override skips all of this, including the URL check.
std::shared_ptr<StudyAIEngine> AIController::engine(const std::optional<AIConfiguration>& given,
                                                    const std::optional<std::string>& key) const
{
    if (facilities_.engineOverride) return facilities_.engineOverride;
    const auto configuration = given ? *given : configuration_;
    // Called for its exception, so a bad address fails here and not at the first request.
    configuration.validatedURL();
    std::shared_ptr<const AITransport> transport;
    if (key) {
        transport = std::make_shared<AIHTTPClient>(configuration, *key);
    } else if (const auto token = host_.memberToken(); token && aiProxyURL(host_.cloudEndpoint()) == configuration.endpoint) {
        // Reached only when the configured endpoint equals the proxy URL exactly. For another
        // endpoint the member's token is passed over and the stored key is used.
        transport = std::make_shared<AIHTTPClient>(configuration, *token);
    } else {
        // No key is read here: the reader is handed over and runs when the first request needs it,
        // so building an engine does not wait for the keyring.
        transport = std::make_shared<StoredKeyTransport>(configuration, storedKey());
    }
    auto syllabus = std::make_shared<OfficialSyllabusSource>(std::make_shared<SyllabusFolder>(host_.directory()));
    return std::make_shared<AIStudyEngine>(configuration, std::move(transport), std::move(syllabus));
}

std::function<std::string()> AIController::storedKey() const
{
    // Saving the settings is the only way a key gets stored: before that, a keyring that cannot be read
    // holds no key of this user (the failure is in the log).
    const bool mayHoldKey = facilities_.defaults->bytes("aiConfiguration").has_value();
    // Captures the store and the flag by value and not the controller, so the reader can run on
    // another thread and outlive this object. The flag is fixed now: settings saved later count
    // only for readers made afterwards.
    return [store = ModelCredentialStore(keyService, facilities_.secrets), mayHoldKey] {
        try {
            return store.load();
        } catch (const StudyError&) {
            if (mayHoldKey) throw;
            return std::string();
        }
    };
}

void AIController::testAIConnection(const AIConfiguration& configuration, const std::string& key)
{
    const auto a = host_.activity();
    if (!host_.settingsOpen() || a.active || a.starting || testing_ || calibrating()) return;
    testing_ = true;
    setStatus("正在测试模型 JSON 输出…");
    std::shared_ptr<StudyAIEngine> built;
    try {
        // An empty key field is passed as no key, so the test falls back to the member's token or
        // the stored key as a real operation would.
        built = engine(configuration, key.empty() ? std::nullopt : std::optional(key));
    } catch (const std::exception& e) {
        testing_ = false;
        setStatus(std::string("连接测试失败：") + e.what());
        return;
    }
    // Not kept and never cancelled: its result is written even after the settings closed.
    runInBackground<bool>(
        this,
        [built](std::stop_token stop) {
            // Failure is reported by throwing; the returned true only gives the task a result
            // type.
            built->testConnection(stop);
            return true;
        },
        [this](TaskResult<bool> result) {
            try {
                result.get();
                status_ = "连接成功，模型 JSON 输出有效。";
            } catch (const std::exception& e) {
                status_ = std::string("连接测试失败：") + e.what();
            }
            // Reset after success and failure alike, and before changed() is emitted, so a new
            // test can start.
            testing_ = false;
            Q_EMIT changed();
        });
}

bool AIController::idleForSettings() const
{
    const auto a = host_.activity();
    return host_.settingsOpen() && !a.active && !a.starting && !a.busy && !calibrating();
}

void AIController::saveAISettings(const AIConfiguration& configuration, const std::string& key)
{
    if (!idleForSettings() || savingKey_) throw StudyError::service("请先进入管理员设置。");
    // A disabled configuration is not checked, so AI can be switched off even while its address is
    // unusable.
    if (configuration.enabled) configuration.validatedURL();
    saveError_.clear();
    if (key.empty()) {
        // An empty key field means no new key: the keyring is left alone and the settings are
        // saved at once.
        keepSettings(configuration);
        return;
    }
    // Comes before the flags are set, so a rejected key throws without leaving savingKey_ stuck at
    // true.
    ModelCredentialStore::checkKey(key);
    // The desktop may first ask the user to create a keyring: the sheet says what it waits for.
    savingKey_ = true;
    host_.setSavingKey(true);
    // Remembered so that a failed save can replace the waiting message with the earlier status.
    const auto before = status_;
    setStatus("正在等待系统密钥环保存密钥…");
    runInBackground<bool>(
        this,
        [store = ModelCredentialStore(keyService, facilities_.secrets), key](std::stop_token) {
            store.save(key);
            return true;
        },
        [this, configuration, before](TaskResult<bool> saved) {
            savingKey_ = false;
            host_.setSavingKey(false);
            try {
                saved.get();
                // Runs only after get() has confirmed the key. An exception from keeping the
                // settings also lands in saveError_, and the key is then already stored.
                keepSettings(configuration);
            } catch (const std::exception& e) {
                saveError_ = e.what();
                setStatus(before);
            }
        });
}

void AIController::keepSettings(const AIConfiguration& configuration)
{
    // Written before the member changes, so a throw here leaves the old configuration current. The
    // entry also tells storedKey() that a key may exist, which turns later keyring failures into
    // errors.
    facilities_.defaults->setBytes("aiConfiguration", json::encode(configuration));
    configuration_ = configuration;
    host_.settingsSaved();
    status_ = configuration.enabled ? "已启用 " + std::string(rawValue(configuration.kind)) + " · " + configuration.model
                                    : "AI 服务已关闭，使用本地题库";
    Q_EMIT changed();
}

} // namespace learnapp
