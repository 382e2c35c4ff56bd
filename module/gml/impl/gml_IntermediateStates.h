#pragma once
// A cache of whole geometric models keyed by feature id: the states a part's geometry passed
// through during regeneration, so that a later regeneration can start again from the latest
// stored state instead of from scratch. The cache owns its models.
#include <map>
#include <memory>
#include <vector>

#include "app/mem/mem_AllocationOperators.h"

class gml_GeometricModel;

class gml_IntermediateStates : public mem_AllocationOperators {
public:
    gml_IntermediateStates();
    gml_IntermediateStates(const gml_IntermediateStates&) = delete;
    gml_IntermediateStates& operator=(const gml_IntermediateStates&) = delete;
    ~gml_IntermediateStates();

    // Takes the model over; a model already stored under the key is deleted first. Null stores
    // nothing.
    void AddState(int key, gml_GeometricModel* model);
    // The model stored under the key, null when there is none.
    gml_GeometricModel* GetState(int key) const;
    // Every key, ascending.
    void GetFeatureIds(std::vector<int>& keys) const;
    // Deletes the model stored under the key, if any.
    void DeleteState(int key);
    // Deletes every model whose key is greater than the key, the last key first, and returns the
    // deleted keys in that order.
    std::vector<int> DeleteStates(int key);
    int NumStates() const { return static_cast<int>(m_States.size()); }

private:
    std::map<int, std::unique_ptr<gml_GeometricModel>> m_States;
};
