#pragma once
// The newsletter invitation of the home scene: a name, an e-mail address and a dream destination.
// A valid address is kept on the device in "user.json" and written to the remote database under
// "users_EN/<MD5 of the lower-cased address>"; the invitation counts as answered (m_isEmailSend)
// only once both are done. A contact whose remote write has not succeeded waits in "user.json"
// and is sent again when the home scene next starts (NewsletterPendingSender), without the
// invitation showing again. The dream destination goes to "users_FR/<the same key>".
//
// Contacts are private: they are never logged, and the reporting filter is told their texts.

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "services/email_pattern.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace services::remote {
struct RemoteApp;
}

namespace settings {

inline constexpr std::string_view ContactFileName = "user.json";
inline constexpr std::string_view ContactsRootKey = "users_EN";
inline constexpr std::string_view DestinationsRootKey = "users_FR";

struct ContactData {
    std::string m_contactName;
    std::string m_email;
    std::string m_destination;

    static constexpr auto recordFields() {
        return std::tuple{engine::recordField("m_contactName", &ContactData::m_contactName),
                          engine::recordField("m_email", &ContactData::m_email),
                          engine::recordField("m_destination", &ContactData::m_destination)};
    }
};

// What the invitation and the home scene share.
namespace Newsletter {
// The key of an address: the MD5 of its UTF-8 bytes as 32 lower-case hexadecimal digits.
std::string MD5Hash(std::string_view text);
// Lower-cased, letters beyond ASCII included.
std::string LowerCase(std::string text);
// The stored contact, if "user.json" holds one.
std::optional<ContactData> LoadContact();
// A contact stored but not yet written to the remote database.
bool HasPendingContact();
// Answered, or a contact waiting to be sent: the invitation is not offered again.
bool InvitationAnswered();
// Writes the contact under "users_EN"; on success the invitation counts as answered (saved) and
// the registration is reported. False when the write could not start (logged without the contact).
bool SendContact(const services::remote::RemoteApp& app, const ContactData& contact);
// True while a contact's write is under way (a second send waits for it).
bool SendInFlight();
} // namespace Newsletter

class SubscribeNews : public engine::Component {
public:
    std::string m_apiKey;
    std::string m_listId;
    bool m_subscribing = false;
    engine::Handle<engine::InputField> m_email;
    engine::Handle<engine::InputField> m_inputName;
    engine::Handle<engine::SceneObject> m_feedbackSentence;
    engine::Handle<engine::SceneObject> m_invalidEmail;
    engine::Handle<engine::InputField> m_customDestination;
    // The home scene controller; its "HideEmailPanel" operation closes the invitation's veil.
    engine::Handle<engine::Component> m_mainScene;

    void SubscribeOnClick();
    void SendContactData();
    void SendCustomDestinationOnClick();
    void EmailToLowerCase();
    static std::string MD5Hash(const std::string& text) { return Newsletter::MD5Hash(text); }

    static void reflect(engine::TypeBuilder<SubscribeNews>& t) {
        t.field("m_apiKey", &SubscribeNews::m_apiKey)
            .field("m_listId", &SubscribeNews::m_listId)
            .field("m_email", &SubscribeNews::m_email)
            .field("m_inputName", &SubscribeNews::m_inputName)
            .field("m_feedbackSentence", &SubscribeNews::m_feedbackSentence)
            .field("m_invalidEmail", &SubscribeNews::m_invalidEmail)
            .field("m_customDestination", &SubscribeNews::m_customDestination)
            .field("m_mainScene", &SubscribeNews::m_mainScene)
            .operation("SubscribeOnClick", &SubscribeNews::SubscribeOnClick)
            .operation("SendCustomDestinationOnClick", &SubscribeNews::SendCustomDestinationOnClick)
            .operation("EmailToLowerCase", &SubscribeNews::EmailToLowerCase);
    }

protected:
    void awake() override;

private:
    void hideVeil();
    std::unique_ptr<services::EmailPattern> m_mailValidator;
};

// On the home scene: at each start, a contact that waits in "user.json" is sent once the remote
// services are ready (nothing is sent while they are not, or when they are unavailable).
class NewsletterPendingSender : public engine::Component {
public:
    void update() override;

protected:
    void start() override;

private:
    bool waiting_ = false;
};

} // namespace settings
