#pragma once
// The procedure framework's steps and methods as the pick steps stand on them. A method is one
// way of giving a step its value (a pick, a typed point); it tells its receiver when the value
// changed. A procedure runs steps and carries the prompt options; a basic step owns the methods
// it made.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/atr/atr_String.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/modC/modC_StepReceiver.h"

class FXObjectList;
class modC_Method;

class modC_MethodReceiver {
public:
    virtual ~modC_MethodReceiver() = default;
    virtual void ValueChanged(modC_Method* method) { (void)method; }
};

class modC_Method {
public:
    explicit modC_Method(modC_MethodReceiver* receiver = nullptr) : m_Receiver(receiver) {}
    virtual ~modC_Method() = default;
    modC_MethodReceiver* Receiver() const { return m_Receiver; }
    // Tells the receiver the value changed.
    void Notify() {
        if (m_Receiver) m_Receiver->ValueChanged(this);
    }

    // The method's life in its step: started when the step offers it, suspended and resumed with
    // the step, ended when the step no longer offers it.
    enum State : int { kIdle = 0, kStarted = 1, kSuspended = 2, kEnded = 3 };
    virtual void Start() { m_State = kStarted; }
    virtual void End() { m_State = kEnded; }
    virtual void Suspend() {
        if (m_State == kStarted) m_State = kSuspended;
    }
    virtual void Resume() {
        if (m_State == kSuspended) m_State = kStarted;
    }
    State GetState() const { return m_State; }

private:
    modC_MethodReceiver* m_Receiver;
    State m_State = kIdle;
};

// A method shown as push buttons: pressing button i (Press) tells the receiver the value
// changed. The labels are shown, the names are the buttons' names in the journal.
class modC_ButtonMethod : public modC_Method {
public:
    modC_ButtonMethod(cow_List<atr_String> labels, modC_MethodReceiver* receiver, int defaultButton, int options,
                      cow_List<cow_String> names, cow_List<atr_String> tips)
        : modC_Method(receiver), m_Labels(std::move(labels)), m_Names(std::move(names)), m_Tips(std::move(tips)),
          m_Default(defaultButton), m_Options(options) {}
    const cow_List<atr_String>& Labels() const { return m_Labels; }
    const cow_List<cow_String>& Names() const { return m_Names; }
    int PressedButton() const { return m_Pressed; }
    // Presses the button; false, nothing told, outside the buttons or while not started.
    bool Press(int button) {
        if (button < 0 || button >= m_Labels.Size() || GetState() != kStarted) return false;
        m_Pressed = button;
        Notify();
        return true;
    }

private:
    cow_List<atr_String> m_Labels;
    cow_List<cow_String> m_Names;
    cow_List<atr_String> m_Tips;
    int m_Default;
    int m_Options;
    int m_Pressed = -1;
};

// A method whose value is a point typed in (x, y, z), within bounds, with a label.
class modC_ScalarMethod : public modC_Method {
public:
    modC_ScalarMethod(modC_MethodReceiver* receiver, double x, double y, double z, double lower, double upper,
                      std::string label);
    // Sets the point; false, nothing changed, when a coordinate is not finite or out of bounds.
    bool SetPointValue(double x, double y, double z);
    void GetPointValue(double& x, double& y, double& z) const;
    const std::string& Label() const { return m_Label; }

private:
    double m_P[3];
    double m_Lower, m_Upper;
    std::string m_Label;
};

// Makes the methods a step offers; the point method is its second operation.
class modC_MethodFactory {
public:
    virtual ~modC_MethodFactory() = default;
    virtual modC_Method* CreatePickMethod(modC_MethodReceiver* receiver) const { return new modC_Method(receiver); }
    virtual modC_Method* CreatePointMethod(modC_MethodReceiver* receiver, double x, double y, double z, double lower,
                                           double upper, const std::string& label) const {
        return new modC_ScalarMethod(receiver, x, y, z, lower, upper, label);
    }
    // The button method over the labels, reporting to the receiver (the caller's).
    virtual modC_Method* CreateButtonMethod(const cow_List<atr_String>& labels, modC_MethodReceiver* receiver,
                                            int defaultButton, int options, const cow_List<cow_String>& names,
                                            const cow_List<atr_String>& tips) const {
        return new modC_ButtonMethod(labels, receiver, defaultButton, options, names, tips);
    }
};

// A step of a procedure. Execute hands it the factory of its methods and the receiver it reports
// to; Done tells that receiver the step is done, ReportCancelled that it was given up. A step not
// executed has no receiver and reports to no one.
class modC_Step : public modC_MethodReceiver {
public:
    virtual void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) {
        m_Factory = factory;
        m_Receiver = receiver;
    }
    virtual void Done(modC_Method* method) {
        (void)method;
        if (m_Receiver) m_Receiver->StepDone(this);
    }
    modC_StepReceiver* GetReceiver() const { return m_Receiver; }
    const modC_MethodFactory* GetMethodFactory() const { return m_Factory; }

protected:
    void ReportCancelled() {
        if (m_Receiver) m_Receiver->StepCancelled(this);
    }

private:
    const modC_MethodFactory* m_Factory = nullptr;
    modC_StepReceiver* m_Receiver = nullptr;
};

class modC_PickStep : public modC_Step {};

class modC_Procedure;

// A step that owns the methods handed to it (text fields, options). It can run inside another
// step (its holder), which then stands for it towards the procedure. Its status is the
// procedure's word on its value (0 none; the holder sets 6 when an unconfirmed Done turned
// into an edit). A trace, when set, is told each of its life operations by name, in order.
class modC_BasicStep : public modC_Step {
public:
    modC_BasicStep() = default;
    modC_BasicStep(const modC_Procedure* procedure, int stepNumber) : m_Procedure(procedure), m_Number(stepNumber) {}
    void AdoptMethod(modC_Method* method);
    bool OwnsMethod(const modC_Method* method) const;

    const modC_Procedure* GetProcedure() const { return m_Procedure; }
    int GetStepNumber() const { return m_Number; }
    void SetHolder(modC_Step* holder) { m_Holder = holder; }
    modC_Step* GetHolder() const { return m_Holder; }
    void SetStatus(int status) { m_Status = status; }
    int GetStatus() const { return m_Status; }

    void Execute(const modC_MethodFactory* factory, modC_StepReceiver* receiver) override;
    void Done(modC_Method* method) override;
    void ValueChanged(modC_Method* method) override;
    virtual void Cancel();
    virtual void Suspend();
    virtual void Resume();
    void SetTrace(std::function<void(const char*)> trace) { m_Trace = std::move(trace); }

private:
    void Trace(const char* what) const {
        if (m_Trace) m_Trace(what);
    }
    std::vector<std::unique_ptr<modC_Method>> m_Methods;
    const modC_Procedure* m_Procedure = nullptr;
    int m_Number = 0;
    modC_Step* m_Holder = nullptr;
    int m_Status = 0;
    std::function<void(const char*)> m_Trace;
};

// A procedure: runs steps and carries the prompt options, each a form offered beside the prompt
// under a number (label, key, tip, choices, the form's data targets and a mode).
class modC_Procedure {
public:
    struct PromptForm {
        std::string form;
        atr_String label;
        cow_String key;
        atr_String tip;
        cow_List<cow_String> choices;
        FXObjectList* targets = nullptr;  // not owned
        int mode = 0;
    };
    void setPromptOption(int option) { m_PromptOption = option; }
    int PromptOption() const { return m_PromptOption; }
    // Registers (or replaces) the prompt option of that number.
    void setPromptOption(int number, const char* form, const atr_String& label, const cow_String& key,
                         const atr_String& tip, const cow_List<cow_String>& choices, FXObjectList* targets, int mode) {
        m_Options[number] = {form ? form : "", label, key, tip, choices, targets, mode};
    }
    void UnsetPromptOption(int number) { m_Options.erase(number); }
    // The option of that number, null when none is registered.
    const PromptForm* GetPromptOption(int number) const {
        const auto it = m_Options.find(number);
        return it == m_Options.end() ? nullptr : &it->second;
    }

private:
    int m_PromptOption = 0;
    std::map<int, PromptForm> m_Options;
};
