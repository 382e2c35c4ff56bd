#pragma once
// The procedure framework's steps and methods as the pick steps stand on them. A method is one
// way of giving a step its value (a pick, a typed point); it tells its receiver when the value
// changed. A procedure runs steps and carries the prompt options; a basic step owns the methods
// it made.
#include <memory>
#include <string>
#include <vector>

#include "app/modC/modC_StepReceiver.h"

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

private:
    modC_MethodReceiver* m_Receiver;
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

// A step that owns the methods handed to it.
class modC_BasicStep : public modC_Step {
public:
    void AdoptMethod(modC_Method* method);
    bool OwnsMethod(const modC_Method* method) const;

private:
    std::vector<std::unique_ptr<modC_Method>> m_Methods;
};

class modC_Procedure {
public:
    void setPromptOption(int option) { m_PromptOption = option; }
    int PromptOption() const { return m_PromptOption; }

private:
    int m_PromptOption = 0;
};
