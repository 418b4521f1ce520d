// The int fields of Java's options object.
#include "bindings/jni/options.h"

#include <cstdio>

namespace xjpeg::jni {

Options::Options(JNIEnv* env, jobject object, Complaint wording)
    : env_(env),
      type_(env, env->FindClass("com/tovekware/vexa/TovekBitmapFactory$Options")),
      wording_(wording) {
  // Both cases leave the object empty without a message; only an object of the wrong class is
  // logged.
  if (!object || !type_) return;
  // Field IDs are looked up in `type_`, so they may be used only on an instance of that class.
  if (env->IsInstanceOf(object, type_.get())) {
    object_ = object;
  } else {
    wording_.log("object");
  }
}

bool Options::require(std::initializer_list<const char*> names) const {
  if (!object_) return false;
  for (const char* name : names) {
    if (has(name)) continue;
    // Room for a name of 25 characters after the prefix; snprintf cuts a longer one short.
    char subject[32];
    std::snprintf(subject, sizeof subject, "field %s", name);
    wording_.log(subject);
    return false;
  }
  return true;
}

jint Options::get(const char* name, jint if_missing) const {
  const jfieldID id = find(name);
  return id ? env_->GetIntField(object_, id) : if_missing;
}

void Options::set(const char* name, jint value) const {
  if (const jfieldID id = find(name)) env_->SetIntField(object_, id, value);
}

// Null for an empty object as well as for a missing field. That one result makes has() false,
// get() return its default and set() do nothing.
jfieldID Options::find(const char* name) const {
  return object_ ? find_int_field(env_, type_.get(), name) : nullptr;
}

}  // namespace xjpeg::jni
