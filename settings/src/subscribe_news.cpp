/*
 * Takes a newsletter sign-up, keeps it in a file on the device and writes it to the remote
 * database under the MD5 of its address. SubscribeOnClick() checks the input, SendContactData()
 * saves the file and then calls Newsletter::SendContact(), whose callback records the success.
 * When a send cannot start or fails, the file remains, and NewsletterPendingSender tries again at
 * a later start. Both senders share one in-flight flag, so two contact writes do not overlap. A
 * custom destination is added to the stored contact and written under a root key of its own.
 */
#include "settings/subscribe_news.hpp"

#include "core/file_system.hpp"
#include "core/game_manager.hpp"
#include "services/md5.hpp"
#include "services/remote/remote_database.hpp"
#include "services/remote/remote_services.hpp"
#include "services/reporting/reporting.hpp"
#include "settings/analytics_reports.hpp"

#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace settings {
namespace {

// One flag for the whole process, whichever component sends. It is a plain bool, so senders and
// the completion callback have to run on the same thread.
bool& inFlight() {
    static bool sending = false;
    return sending;
}

const services::EmailPattern& sharedPattern() {
    static const services::EmailPattern pattern;
    return pattern;
}

// The deployment's database, at the address the remote services were made with.
services::remote::RemoteDatabase databaseOf(const services::remote::RemoteApp& app) {
    auto settings = services::remote::RemoteDatabase::deploymentSettings();
    if (!app.databaseUrl.empty()) {
        settings.databaseUrl = app.databaseUrl;
    }
    return services::remote::RemoteDatabase(std::move(settings));
}

// Called before a contact is saved or sent, so that reporting already knows these texts when a
// later step fails. Empty texts are skipped, as they hold nothing to protect.
void keepPrivate(const ContactData& contact) {
    auto& reporting = services::reporting::Reporting::current();
    for (const std::string* text : {&contact.m_contactName, &contact.m_email, &contact.m_destination}) {
        if (!text->empty()) {
            reporting.treatAsPrivate(*text);
        }
    }
}

std::string compactJson(const ContactData& contact) {
    return engine::recordToJson(contact).dump();
}

void setFieldWhite(const engine::Handle<engine::InputField>& field) {
    if (field) {
        field->setBackgroundColor({1, 1, 1, 1});
    }
}

void setActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) {
        object->setActive(active);
    }
}

} // namespace

// The result serves as a database key, and a change of case changes the hash. Addresses therefore
// go through LowerCase() before they are stored.
std::string Newsletter::MD5Hash(std::string_view text) {
    return services::Md5Hex(text);
}

// Letters beyond ASCII too ("ÉLODIE" gives "élodie"), through the C library's Unicode tables;
// bytes that are not UTF-8 are kept as they are (the pattern refuses them).
std::string Newsletter::LowerCase(std::string text) {
    // Created once and kept until the process ends. If the C library lacks this locale the handle
    // is null, and only A to Z are lowered.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::string out;
    out.reserve(text.size());
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // Without a locale each byte takes this path. Bytes from 0x80 up pass unchanged, so longer
        // UTF-8 sequences stay whole.
        if (c < 0x80 || !unicode) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            ++at;
            continue;
        }
        wchar_t wide = 0;
        // Switches the locale of the calling thread only. Both ways out of this step must put the
        // previous one back, or later code on the thread would run with this one.
        const locale_t previous = uselocale(unicode);
        const std::size_t used = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
        // -1 means an invalid sequence and -2 one cut short by the end of the text; with 0 the
        // position would not advance. One byte is copied and the state cleared, so decoding
        // resumes cleanly at the next byte and the loop is sure to end.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0) {
            uselocale(previous);
            state = {};
            out += text[at++];
            continue;
        }
        char encoded[MB_LEN_MAX];
        std::mbstate_t outState{};
        // For "É" the bytes C3 89 are read as U+00C9 with used = 2, lowered to U+00E9 and written
        // as C3 A9. The two lengths are kept apart because a lower-case letter may need a
        // different number of bytes.
        const std::size_t written = std::wcrtomb(
            encoded, static_cast<wchar_t>(towlower_l(static_cast<wint_t>(wide), unicode)), &outState);
        uselocale(previous);
        // A letter that cannot be encoded again keeps its original bytes.
        if (written == static_cast<std::size_t>(-1)) {
            out.append(text, at, used);
        } else {
            out.append(encoded, written);
        }
        at += used;
    }
    return out;
}

std::optional<ContactData> Newsletter::LoadContact() {
    std::optional<ContactData> contact;
    core::FileSystem::LoadJsonFromSavedDataPath(ContactFileName, contact);
    return contact;
}

// The sent flag decides first, because the file is not removed after a successful send: its
// presence alone does not mean that something is waiting. A stored contact whose address fails the
// pattern does not count as pending.
bool Newsletter::HasPendingContact() {
    if (core::GameManager::Instance().m_isEmailSend()) {
        return false;
    }
    const auto contact = LoadContact();
    return contact && sharedPattern().matches(contact->m_email);
}

bool Newsletter::InvitationAnswered() {
    return core::GameManager::Instance().m_isEmailSend() || HasPendingContact();
}

bool Newsletter::SendInFlight() {
    return inFlight();
}

// Returns true once the write has started, not once it has succeeded; the outcome arrives in the
// callback. False means that another send is running or that the database refused the request.
bool Newsletter::SendContact(const services::remote::RemoteApp& app, const ContactData& contact) {
    if (inFlight()) {
        return false;
    }
    keepPrivate(contact);
    auto database = databaseOf(app);
    // The hash is 32 hexadecimal digits, so it adds no "/" that would split the path. The same
    // address leads to the same record, so signing up again does not create a second one.
    const std::string path = std::string(ContactsRootKey) + "/" + MD5Hash(contact.m_email);
    std::string refusal;
    const auto started = database.SetRawJsonValueAsync(
        path, compactJson(contact),
        [](const services::remote::SetValueResult& result) {
            // Cleared on failure as well, or no further contact could be sent in this run.
            inFlight() = false;
            if (!result.ok) {
                // Kept in "user.json": the home scene sends it again at its next start.
                engine::Log::warning("Newsletter contact not sent (" + result.failure +
                                     "); it waits for the next start");
                return;
            }
            // From here on the contact no longer counts as pending, and SubscribeOnClick() returns
            // at once.
            core::GameManager::Instance().set_m_isEmailSend(true);
            AnalyticsReports::ReportRegistrationComplete();
            engine::Log::info("Newsletter contact sent");
        },
        &refusal);
    if (!started) {
        engine::Log::warning("Newsletter contact not sent (" + refusal + ")");
        return false;
    }
    // Set only after a successful start, so a refused write does not block later tries.
    inFlight() = true;
    return true;
}

void SubscribeNews::awake() {
    m_mailValidator = std::make_unique<services::EmailPattern>();
}

void SubscribeNews::EmailToLowerCase() {
    if (m_email) {
        m_email->setText(Newsletter::LowerCase(m_email->text()));
    }
}

void SubscribeNews::SubscribeOnClick() {
    if (m_subscribing || Newsletter::SendInFlight() || core::GameManager::Instance().m_isEmailSend()) {
        return;
    }
    // Done before the check, so the field shows, and the pattern tests, the same text that is
    // stored and hashed later.
    EmailToLowerCase();
    setFieldWhite(m_email);
    setFieldWhite(m_inputName);
    setActive(m_feedbackSentence, false);
    setActive(m_invalidEmail, false);
    const bool valid = m_email && m_mailValidator && m_mailValidator->matches(m_email->text());
    // An empty address is refused too: every such contact would share one key.
    if (!valid) {
        setActive(m_invalidEmail, true);
        return;
    }
    SendContactData();
}

void SubscribeNews::SendContactData() {
    ContactData contact;
    contact.m_contactName = m_inputName ? m_inputName->text() : std::string();
    // Lowered here too, so the key does not depend on the caller having done it.
    contact.m_email = m_email ? Newsletter::LowerCase(m_email->text()) : std::string();
    contact.m_destination = m_customDestination ? m_customDestination->text() : std::string();
    keepPrivate(contact);
    // Kept on the device first: a write that fails, or remote services that are not ready yet,
    // leave it waiting here for the next start of the home scene.
    if (!core::FileSystem::SaveJsonToSavedDataPath(contact, ContactFileName)) {
        // Nothing was stored, so nothing is sent, and the card stays open with the feedback shown.
        setActive(m_feedbackSentence, true);
        return;
    }
    if (auto app = services::remote::RemoteServices::Instance().DefaultInstance()) {
        // The result is not needed: the contact is already in the file, so the card can close
        // either way.
        Newsletter::SendContact(*app, contact);
    } else {
        engine::Log::info("Newsletter contact kept until the remote services are ready");
    }
    hideVeil();
}

void SubscribeNews::SendCustomDestinationOnClick() {
    if (m_subscribing || (m_customDestination && m_customDestination->text().empty())) {
        return;
    }
    auto contact = Newsletter::LoadContact();
    if (!contact) {
        return;
    }
    if (!sharedPattern().matches(contact->m_email)) {
        return; // no key to file it under
    }
    contact->m_destination = m_customDestination ? m_customDestination->text() : std::string();
    keepPrivate(*contact);
    // Saves the whole contact with the new destination, so a sign-up that is still waiting will
    // carry it when it is sent.
    if (!core::FileSystem::SaveJsonToSavedDataPath(*contact, ContactFileName)) {
        return;
    }
    auto app = services::remote::RemoteServices::Instance().DefaultInstance();
    if (!app) {
        engine::Log::info("Dream destination kept until the remote services are ready");
        return;
    }
    auto database = databaseOf(*app);
    std::string refusal;
    const auto started = database.SetRawJsonValueAsync(
        std::string(DestinationsRootKey) + "/" + MD5Hash(contact->m_email), compactJson(*contact),
        [](const services::remote::SetValueResult& result) {
            if (result.ok) {
                // Separate from the e-mail flag: sending a destination does not mark the
                // newsletter contact as sent.
                core::GameManager::Instance().set_m_isCustomDestinationSend(true);
            } else {
                engine::Log::warning("Dream destination not sent (" + result.failure + ")");
            }
        },
        &refusal);
    if (!started) {
        engine::Log::warning("Dream destination not sent (" + refusal + ")");
    }
}

// The invitation's card and its veil (a home scene may keep them apart).
void SubscribeNews::hideVeil() {
    const engine::TypeInfo* type = m_mainScene ? m_mainScene->typeInfo() : nullptr;
    if (!type) {
        return;
    }
    // The operations are found by name, so this code does not depend on the class of the home
    // scene. Those the scene lacks are skipped.
    for (const char* operation : {"HideEmailDialoguePanel", "HideEmailPanel"}) {
        if (type->findOperation(operation)) {
            type->call(*m_mainScene, operation);
        }
    }
}

void NewsletterPendingSender::start() {
    // The file is checked once here, so update() costs only a test of the flag when nothing waits.
    waiting_ = Newsletter::HasPendingContact();
}

void NewsletterPendingSender::update() {
    if (!waiting_) {
        return;
    }
    auto& remote = services::remote::RemoteServices::Instance();
    if (remote.status() != services::remote::DependencyStatus::Available &&
        remote.status() != services::remote::DependencyStatus::Pending) {
        waiting_ = false; // unavailable for this run: nothing is sent
        return;
    }
    auto app = remote.DefaultInstance();
    // The services may not be ready yet; waiting_ stays set and the next frame tries again.
    if (!app) {
        return;
    }
    // Cleared before sending, so each start makes one attempt at most, even if that attempt fails.
    waiting_ = false;
    // Read again because the contact may have changed since start(). If SubscribeNews is already
    // sending, this attempt is dropped.
    if (auto contact = Newsletter::LoadContact(); contact && !Newsletter::SendInFlight()) {
        Newsletter::SendContact(*app, *contact);
    }
}

} // namespace settings
