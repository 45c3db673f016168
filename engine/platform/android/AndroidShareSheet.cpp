/*
 * Builds a send intent through JNI, wraps it in a chooser and starts that from SDL's activity.
 * Each step needs the objects and method IDs found before it, so share gives up at the first one
 * that fails. Only a missing Java environment and a failed start are written to the log; the other
 * early returns add no line there. The references made on the way belong to one LocalFrame.
 */
#include "engine/platform/android/AndroidShareSheet.h"

#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

/// Deletes the local references made during one share when it ends, whatever path it takes.
class LocalFrame {
  public:
    // 16 is the number of local references the frame is sure to hold. One share makes that many,
    // counting the intent that each setter and putExtra call returns, so a step that makes more
    // needs a larger number.
    explicit LocalFrame(JNIEnv* env) : env_(env) { ok_ = env_->PushLocalFrame(16) == 0; }
    ~LocalFrame() {
        // Popping is right only after a successful push; otherwise it would drop a frame that
        // belongs to the caller. The null argument means no reference outlives the frame.
        if (ok_)
            env_->PopLocalFrame(nullptr);
    }
    bool ok() const { return ok_; }

  private:
    JNIEnv* env_;
    bool ok_ = false;
};

/// Whether the last call threw; the exception is cleared, so that the thread can go on.
bool threw(JNIEnv* env) {
    if (!env->ExceptionCheck())
        return false;
    // Describing prints the pending exception, so it has to come before the clearing.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

// Reads a static String field of a Java class, or gives null when the field is not found. The
// result is a local reference, valid until the caller's LocalFrame ends.
jstring staticString(JNIEnv* env, jclass type, const char* field) {
    jfieldID id = env->GetStaticFieldID(type, field, "Ljava/lang/String;");
    if (!id || threw(env))
        return nullptr;
    return static_cast<jstring>(env->GetStaticObjectField(type, id));
}

}  // namespace

void AndroidShareSheet::share(const std::string& subject, const std::string& text,
                              const std::string& chooserTitle) {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    // This test precedes LocalFrame, whose constructor already calls through env.
    if (!env) {
        log_->warning("share: no Java environment on this thread");
        return;
    }
    LocalFrame frame(env);
    if (!frame.ok())
        return;
    // 1-2: the Intent class and a new intent.
    jclass intentClass = env->FindClass("android/content/Intent");
    if (!intentClass || threw(env))
        return;
    jmethodID create = env->GetMethodID(intentClass, "<init>", "()V");
    jobject intent = create ? env->NewObject(intentClass, create) : nullptr;
    if (!intent || threw(env))
        return;
    // 3-5: ACTION_SEND, plain text.
    jstring action = staticString(env, intentClass, "ACTION_SEND");
    jmethodID setAction =
        env->GetMethodID(intentClass, "setAction", "(Ljava/lang/String;)Landroid/content/Intent;");
    jmethodID setType =
        env->GetMethodID(intentClass, "setType", "(Ljava/lang/String;)Landroid/content/Intent;");
    if (!action || !setAction || !setType || threw(env))
        return;
    // Both setters return the same intent they were called on, so their results are ignored.
    env->CallObjectMethod(intent, setAction, action);
    env->CallObjectMethod(intent, setType, env->NewStringUTF("text/plain"));
    if (threw(env))
        return;
    // 6-9: the subject and the text as extras.
    jmethodID putExtra = env->GetMethodID(
        intentClass, "putExtra", "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;");
    jstring subjectKey = staticString(env, intentClass, "EXTRA_SUBJECT");
    jstring textKey = staticString(env, intentClass, "EXTRA_TEXT");
    if (!putExtra || !subjectKey || !textKey || threw(env))
        return;
    // The keys are read from Intent's own constants, so the receiving application finds the extras
    // under the standard names.
    env->CallObjectMethod(intent, putExtra, subjectKey, env->NewStringUTF(subject.c_str()));
    env->CallObjectMethod(intent, putExtra, textKey, env->NewStringUTF(text.c_str()));
    if (threw(env))
        return;
    // 10: the current activity (SDL's; a local reference, which the frame drops).
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!activity)
        return;
    // 11-12: the chooser with its title, started from the activity.
    jmethodID createChooser = env->GetStaticMethodID(
        intentClass, "createChooser",
        "(Landroid/content/Intent;Ljava/lang/CharSequence;)Landroid/content/Intent;");
    if (!createChooser || threw(env))
        return;
    // The title can be passed as a jstring because a Java String is a CharSequence.
    jobject chooser = env->CallStaticObjectMethod(intentClass, createChooser, intent,
                                                  env->NewStringUTF(chooserTitle.c_str()));
    if (!chooser || threw(env))
        return;
    // The class is taken from the activity object itself, so no activity class name is fixed here.
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID startActivity =
        env->GetMethodID(activityClass, "startActivity", "(Landroid/content/Intent;)V");
    if (!startActivity || threw(env))
        return;
    env->CallVoidMethod(activity, startActivity, chooser);
    if (threw(env))
        log_->warning("share: the share sheet could not be started");
}

}  // namespace engine
